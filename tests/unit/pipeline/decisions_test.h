#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/pipeline/decisions_client.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {

// A stand-in service, a signed-in session and a decisions client on them.
class DecisionsFixture : public CloudFixture {
protected:
    void SetUp() override {
        CloudFixture::SetUp();
        ASSERT_TRUE(session.setLumraToken("tok-1").ok());
        service.emplace(cloud());
        client.emplace(*service, http, session);
    }

    const app::DecisionsClient& decisions() const { return *client; }

    // The requests of `method` to a decision path, oldest first.
    std::vector<fakes::RecordedRequest> decisionRequests(const std::string& method) const {
        std::vector<fakes::RecordedRequest> out;
        for (const auto& request : standIn.requests())
            if (request.method == method && request.path.starts_with("/api/decisions")) out.push_back(request);
        return out;
    }

    static std::string decisionPath(const std::string& id) { return "/api/decisions/" + id; }

    TempHome home;
    app::KeyValueStore db{home.path() / "state.db"};
    app::SessionStore session{db};
    // Made once the stand-in listens: its address holds the port.
    std::optional<app::CloudService> service;
    std::optional<app::DecisionsClient> client;
};

}  // namespace lumra::test

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/backend_context.h"
#include "cloud_fixture.h"

namespace lumra::test {

// A stand-in service and a signed-in context on it.
class PublishFixture : public CloudFixture {
protected:
    void SetUp() override {
        CloudFixture::SetUp();
        service.emplace(cloud());
    }

    app::BackendContext context() const { return {*service, http, clock, std::string("tok-1")}; }
    app::BackendContext signedOut() const { return {*service, http, clock, std::nullopt}; }

    // The requests the stand-in received for `path`, oldest first.
    std::vector<fakes::RecordedRequest> requestsTo(std::string_view path) const {
        std::vector<fakes::RecordedRequest> out;
        for (auto& request : standIn.requests())
            if (request.path == path) out.push_back(std::move(request));
        return out;
    }

    SkippingClock clock;
    std::optional<app::CloudService> service;
};

}  // namespace lumra::test

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string_view>
#include <string>
#include <stop_token>
#include <optional>
#include <vector>

#include "app/backend/backend_context.h"
#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "cloud_standin.h"
#include "common/clock.h"

namespace lumra::test {

// A clock whose pauses end at once: every wait jumps the clock to its
// deadline and is remembered, so a test sees how long the code paused.
class SkippingClock final : public Clock {
public:
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    bool waitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, TimePoint deadline,
                   const std::function<bool()>& ready) const override {
        if (ready()) return true;
        std::lock_guard lock(mutex_);
        if (deadline > now_) {
            pauses_.push_back(deadline - now_);
            now_ = deadline;
        }
        return false;
    }

    std::vector<std::chrono::steady_clock::duration> pauses() const {
        std::lock_guard lock(mutex_);
        return pauses_;
    }

private:
    mutable std::mutex mutex_;
    mutable TimePoint now_{};
    mutable std::vector<std::chrono::steady_clock::duration> pauses_;
};

// A started cloud stand-in and a client pointed at it.
class CloudFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standIn.start().ok()); }

    app::CloudService cloud() const { return app::CloudService::create(standIn.baseUrl()).value(); }

    fakes::CloudStandIn standIn;
    app::HttpClient http;
};

// The stand-in, a signed-in context on it and a clock whose pauses end at
// once.
class SignedInFixture : public CloudFixture {
protected:
    void SetUp() override {
        CloudFixture::SetUp();
        service.emplace(cloud());
    }

    app::BackendContext context(const Clock& on, std::stop_token stop = {}) const {
        return {*service, http, on, std::string("tok-1"), stop};
    }
    app::BackendContext context() const { return context(clock); }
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

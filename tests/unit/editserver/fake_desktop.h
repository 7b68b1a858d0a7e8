#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/editserver/edit_service.h"
#include "host/editserver/hex_id.h"

namespace lumra::test {

// The desktop side of the edit server: records every "lumra-web-edit" event
// it receives, or refuses them while it is unreachable.
class FakeDesktop {
public:
    host::EditEventSink sink() {
        return [this](const nlohmann::json& event) {
            if (!reachable) return false;
            {
                std::lock_guard lock(mutex_);
                events_.push_back(event);
            }
            arrived_.notify_all();
            return true;
        };
    }

    // The first `count` events, once they are there; fails the test after
    // ten seconds.
    std::vector<nlohmann::json> waitForEvents(std::size_t count) {
        std::unique_lock lock(mutex_);
        const bool there = arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        EXPECT_TRUE(there) << "only " << events_.size() << " of " << count << " events arrived";
        return events_;
    }

    std::size_t eventCount() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

    std::atomic<bool> reachable = true;

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<nlohmann::json> events_;
};

// Ids that are easy to tell apart: 48 hexadecimal digits counting up. While
// `failing` is set it answers none, like a random source that gave out.
class CountingIds {
public:
    host::IdSource source() {
        return [this]() -> std::optional<std::string> {
            if (failing) return std::nullopt;
            char id[49];
            std::snprintf(id, sizeof id, "%048x", ++next_);
            return std::string(id);
        };
    }

    std::atomic<bool> failing = false;

private:
    std::atomic<unsigned> next_ = 0;
};

}  // namespace lumra::test

#pragma once

#include <functional>
#include <utility>

namespace lumra::app {

// Keeps a store subscriber attached while the object lives; destroying or
// resetting it detaches the subscriber. Safe to outlive the store.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> detach) : detach_(std::move(detach)) {}
    Subscription(Subscription&& other) noexcept : detach_(std::exchange(other.detach_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            detach_ = std::exchange(other.detach_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto detach = std::exchange(detach_, nullptr)) detach();
    }

private:
    std::function<void()> detach_;
};

}  // namespace lumra::app

#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lumra::test {

// Sets an environment variable, or removes it when `value` is none, while the
// object lives; the previous state comes back afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) setenv(name_.c_str(), value->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Puts `folder` before the inherited search path while the object lives, so
// that the programs written there stand in for the system's.
class SearchPathFirst {
public:
    explicit SearchPathFirst(const std::string& folder) : path_("PATH", folder + ":" + inherited()) {}

private:
    static std::string inherited() {
        const char* path = std::getenv("PATH");
        return path ? path : "";
    }

    ScopedEnv path_;
};

}  // namespace lumra::test

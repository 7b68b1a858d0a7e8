#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lumra {

// An expected failure, carried as a value. `message` is the text a caller shows
// or matches; it is complete on its own (no codes to look up elsewhere).
struct Error {
    std::string message;
};

// The outcome of an operation that can fail in an expected way: either a value
// or an Error. Exceptions stay for programming errors.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const std::string& error() const { return std::get<Error>(state_).message; }

private:
    std::variant<T, Error> state_;
};

// Result of an operation that yields nothing but may fail.
struct Done {};
using Status = Result<Done>;

inline Error fail(std::string message) { return Error{std::move(message)}; }
inline Status success() { return Done{}; }

}  // namespace lumra

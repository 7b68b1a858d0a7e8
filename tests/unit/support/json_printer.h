#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace nlohmann {

// A JSON value in a failed check is shown as its JSON text. Without this,
// GoogleTest prints it as a container of containers, and compiling that
// printer was a large part of the time of every test file that compares JSON.
// The test programs get it through their precompiled header, so every test
// file sees the same printer.
inline void PrintTo(const json& value, std::ostream* out) { *out << value.dump(); }

}  // namespace nlohmann

#pragma once

// nlohmann::json's member functions are compiled once, in
// json_instantiation.cpp, instead of again in every file that uses them: at
// -O0 that repeated work was a large part of each such file's compile time.
// The declaration below reaches every file through the precompiled header
// (cmake/PrecompiledHeaders.cmake); a file compiled without it still builds,
// with its own copies.
#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;

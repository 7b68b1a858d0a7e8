#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumra {

// An ISO 8601 date and time with seconds and a zone ("Z" or an offset such as
// "+03:00" or "-0530"), e.g. "2026-12-18T07:01:02.123Z", as milliseconds since
// the Unix epoch; digits of the fraction past milliseconds are dropped. None
// for anything else, a date that does not exist or a time without a zone.
std::optional<std::int64_t> parseIsoInstant(std::string_view text);

}  // namespace lumra

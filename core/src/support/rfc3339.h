#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

/// RFC 3339 in UTC with "+00:00" and the fewest of 0, 3, 6 or 9 fraction digits that keep the
/// time exact: "2024-05-01T09:05:07.250+00:00".
std::string rfc3339_utc(std::chrono::system_clock::time_point time);

/// The same for seconds and nanoseconds since the Unix epoch (a file time); nothing when the
/// year falls outside 0 to 9999, which the format cannot write.
std::optional<std::string> rfc3339_utc(std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace qv

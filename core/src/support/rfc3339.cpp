/*
 * Formats UTC times as RFC 3339 text. The clock overload splits its time into seconds and
 * nanoseconds and passes them to the other one.
 */
#include "support/rfc3339.h"

#include <ctime>

#include <fmt/core.h>

namespace qv {

std::optional<std::string> rfc3339_utc(std::int64_t seconds, std::uint32_t nanoseconds) {
  const auto since_epoch = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (gmtime_r(&since_epoch, &utc) == nullptr || utc.tm_year < -1900 || utc.tm_year > 9999 - 1900) {
    return std::nullopt;
  }
  std::string fraction;
  // Tries the shortest exact form first: 250000000 gives ".250", 250500000 gives ".250500", and
  // 1500 needs all nine digits, ".000001500".
  if (nanoseconds % 1'000'000 == 0 && nanoseconds != 0) {
    fraction = fmt::format(".{:03}", nanoseconds / 1'000'000);
  } else if (nanoseconds % 1'000 == 0 && nanoseconds != 0) {
    fraction = fmt::format(".{:06}", nanoseconds / 1'000);
  } else if (nanoseconds != 0) {
    fraction = fmt::format(".{:09}", nanoseconds);
  }
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}+00:00", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
}

std::string rfc3339_utc(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(time.time_since_epoch());
  // Floor rather than truncation, for times before 1970: half a second before the epoch becomes -1
  // s plus 500000000 ns, keeping the remainder non-negative for the unsigned cast.
  const auto whole = floor<seconds>(since_epoch);
  // A time_point spans about 292 years either side of 1970, always inside the format's range.
  return *rfc3339_utc(whole.count(), static_cast<std::uint32_t>((since_epoch - whole).count()));
}

}  // namespace qv

/*
 * Checks how times become RFC 3339 text in UTC, and where the supported years end.
 */
#include "support/rfc3339.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using std::chrono::system_clock;
using namespace std::chrono_literals;

// A whole second, so each fraction below comes only from what is added; digits appear in groups of
// three, making 250ms .250.
const system_clock::time_point kNoon = system_clock::time_point(1714554307s);

TEST(Rfc3339, ShowsTheFewestExactFractionDigits) {
  EXPECT_EQ(rfc3339_utc(kNoon), "2024-05-01T09:05:07+00:00");
  EXPECT_EQ(rfc3339_utc(kNoon + 250ms), "2024-05-01T09:05:07.250+00:00");
  EXPECT_EQ(rfc3339_utc(kNoon + 1us), "2024-05-01T09:05:07.000001+00:00");
  EXPECT_EQ(rfc3339_utc(kNoon + 1ns), "2024-05-01T09:05:07.000000001+00:00");
}

TEST(Rfc3339, FileTimesOutsideTheFourDigitYearsHaveNoText) {
  EXPECT_EQ(rfc3339_utc(0, 0), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(rfc3339_utc(-1, 0), "1969-12-31T23:59:59+00:00");
  EXPECT_EQ(rfc3339_utc(253402300799, 0), "9999-12-31T23:59:59+00:00");
  // One second past the end of year 9999; the next case is one second before year 0.
  EXPECT_EQ(rfc3339_utc(253402300800, 0), std::nullopt);
  EXPECT_EQ(rfc3339_utc(-62167219201, 0), std::nullopt);
}

}  // namespace
}  // namespace qv

/*
 * Turns a local date and time into RFC 3339 text and into text from a pattern, and reads the
 * system clock in the current time zone. The text tests share one fixed moment and vary it, while
 * the clock test changes TZ for the length of a scope.
 */
#include "platform/local_time_text.hpp"

#include <gtest/gtest.h>

#include "platform/wall_clock.hpp"
#include "support/scoped_environment.hpp"

namespace vaskel::platform {
namespace {

constexpr LocalDateTime kEvening{.year = 2025, .month = 3, .day = 7, .hour = 21, .minute = 5, .second = 9,
                                 .nanosecond = 0, .utc_offset_seconds = 3600};

TEST(Rfc3339Text, WritesTheFractionOnlyWhenThereIsOneInTheFewestExactDigits) {
  struct Case {
    std::uint32_t nanosecond;
    int offset;
    std::string text;
  };
  // Fractions take 3, 6 or 9 digits: 120'000'000 gives ".120" and 1'000 gives ".000001". An offset
  // of 4161 seconds is 1 h 9 min 21 s and loses the 21.
  const Case cases[] = {
      {0, 3600, "2025-03-07T21:05:09+01:00"},
      {120'000'000, 3600, "2025-03-07T21:05:09.120+01:00"},
      {1'000, 3600, "2025-03-07T21:05:09.000001+01:00"},
      {123'456'000, 3600, "2025-03-07T21:05:09.123456+01:00"},
      {1, 3600, "2025-03-07T21:05:09.000000001+01:00"},
      {0, 0, "2025-03-07T21:05:09+00:00"},
      {0, -(9 * 3600 + 30 * 60), "2025-03-07T21:05:09-09:30"},
      {0, 5 * 3600 + 45 * 60, "2025-03-07T21:05:09+05:45"},
      {0, 3600 + 9 * 60 + 21, "2025-03-07T21:05:09+01:09"},  // a local mean time keeps whole minutes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LocalDateTime time = kEvening;
    time.nanosecond = c.nanosecond;
    time.utc_offset_seconds = c.offset;
    EXPECT_EQ(rfc3339_text(time), c.text);
  }
}

TEST(FormatLocalTime, FillsTheFieldsAndKeepsEverythingElse) {
  EXPECT_EQ(format_local_time(kEvening, "%Y-%m-%d_%H-%M-%S"), "2025-03-07_21-05-09");
  EXPECT_EQ(format_local_time(kEvening, "%Y%m%d%H%M%S"), "20250307210509");
  // The year is padded to four digits; an unknown "%q" and a lone final "%" stay.
  EXPECT_EQ(format_local_time({.year = 987}, "%Y|100%%|%q|%"), "0987|100%|%q|%");
}

TEST(SystemWallClock, ReadsTheTimeZoneOfTheMoment) {
  const SystemWallClock clock;
  {
    testing::ScopedEnvironment zone("TZ", "UTC0");
    EXPECT_EQ(clock.now().utc_offset_seconds, 0);
  }
  {
    // POSIX TZ counts west as positive, so "-5:30" lies east of UTC. The same clock object must
    // notice the change.
    testing::ScopedEnvironment zone("TZ", "XYZ-5:30");  // no daylight time: always +05:30
    const LocalDateTime now = clock.now();
    EXPECT_EQ(now.utc_offset_seconds, 5 * 3600 + 30 * 60);
    EXPECT_GE(now.year, 2024);
    EXPECT_LT(now.nanosecond, 1'000'000'000u);
  }
}

}  // namespace
}  // namespace vaskel::platform

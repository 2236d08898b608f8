#include "platform/wall_clock.hpp"

#include <time.h>

namespace vaskel::platform {

LocalDateTime SystemWallClock::now() const {
  timespec instant {};
  ::clock_gettime(CLOCK_REALTIME, &instant);
  // localtime_r alone reads the time zone only once per process; the user
  // may have changed it since.
  ::tzset();
  tm local {};
  ::localtime_r(&instant.tv_sec, &local);
  return {.year = local.tm_year + 1900,
          .month = local.tm_mon + 1,
          .day = local.tm_mday,
          .hour = local.tm_hour,
          .minute = local.tm_min,
          .second = local.tm_sec,
          .nanosecond = static_cast<std::uint32_t>(instant.tv_nsec),
          .utc_offset_seconds = static_cast<int>(local.tm_gmtoff)};
}

}  // namespace vaskel::platform

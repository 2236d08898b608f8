// The local date and time of the user's clock, read once per operation so
// that every time text of one backup or restore (file and folder names,
// createdAt) shows the same instant. Behind an interface so that tests can
// fix the instant.
#pragma once

#include <cstdint>

namespace vaskel::platform {

struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;  // 0 to 60 (a leap second)
  std::uint32_t nanosecond = 0;   // 0 to 999,999,999
  int utc_offset_seconds = 0;     // east of UTC positive, as the time zone gives it then
  bool operator==(const LocalDateTime&) const = default;
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalDateTime now() const = 0;
};

// The system's real-time clock in the process's time zone (TZ or
// /etc/localtime).
class SystemWallClock final : public WallClock {
 public:
  LocalDateTime now() const override;
};

class FixedWallClock final : public WallClock {
 public:
  explicit FixedWallClock(LocalDateTime instant) : instant_(instant) {}
  LocalDateTime now() const override { return instant_; }

 private:
  LocalDateTime instant_;
};

}  // namespace vaskel::platform

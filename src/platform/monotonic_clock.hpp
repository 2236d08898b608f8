// The clock that time limits are measured on: it never jumps with the wall
// clock. Behind an interface so that tests can drive time limits.
#pragma once

#include <chrono>

namespace vaskel::platform {

class MonotonicClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual TimePoint now() const = 0;
};

class SteadyClock final : public MonotonicClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace vaskel::platform

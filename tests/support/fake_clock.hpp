// A monotonic clock that moves only when a test moves it.
#pragma once

#include <chrono>

#include "platform/monotonic_clock.hpp"

namespace vaskel::testing {

class FakeClock final : public platform::MonotonicClock {
 public:
  using Duration = TimePoint::duration;
  TimePoint now() const override { return now_; }
  void advance(Duration by) { now_ += by; }
  // Back or forth to `since_start` after the clock's start.
  void set(Duration since_start) { now_ = TimePoint{} + since_start; }

 private:
  TimePoint now_{};
};

}  // namespace vaskel::testing

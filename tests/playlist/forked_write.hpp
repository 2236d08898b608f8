// A write run in a forked child that the test kills after a delay, and the
// delays: drawn up to twice a window that adapts to how long a write takes
// on this machine under its load, so that kills land inside the write
// however fast it runs. What a killed write leaves is each test's verdict;
// how many kills landed where is only counted.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

namespace vaskel::testing {

class ForkedWrite {
 public:
  // Returns once the child is about to run `write`, whose result is its
  // exit status (0 for true).
  explicit ForkedWrite(const std::function<bool()>& write);

  void kill_now() const;

  enum class End { Killed, Written, Failed };
  End wait_for_end() const;

 private:
  pid_t child_ = -1;
};

class KillWindow {
 public:
  // `first_guess`: how long one whole write took.
  KillWindow(std::chrono::microseconds first_guess, std::uint32_t seed);

  // The delay before the next kill. Every few runs the window doubles while
  // no kill so far came too late, and halves while none came early enough.
  std::chrono::microseconds next_delay();
  // Where the last kill came: after the moment the test aims at, or before.
  void count(bool too_late) { (too_late ? late_ : early_) += 1; }

  int early() const { return early_; }
  int late() const { return late_; }
  int runs() const { return runs_; }
  bool both_met() const { return early_ > 0 && late_ > 0; }
  std::chrono::microseconds longest_delay() const { return 2 * window_; }

 private:
  std::chrono::microseconds window_;
  std::mt19937 random_;
  int early_ = 0;
  int late_ = 0;
  int runs_ = 0;
};

}  // namespace vaskel::testing

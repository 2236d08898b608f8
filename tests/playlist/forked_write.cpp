/*
 * Forks a child to run a write, lets the parent kill it partway, and draws the random delays
 * before such kills. Call kill_now before wait_for_end, which reaps the child and so may be called
 * just once.
 */
#include "playlist/forked_write.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace vaskel::testing {

namespace {

// Runs with one window before it is widened or narrowed.
constexpr int kRunsPerWindow = 10;

}  // namespace

ForkedWrite::ForkedWrite(const std::function<bool()>& write) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    close(ready[0]);
    const char go = 'w';
    if (::write(ready[1], &go, 1) != 1) _exit(3);
    _exit(write() ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies before sending its byte makes the read
  // return 0 instead of blocking forever.
  close(ready[1]);
  char go = 0;
  const bool began = read(ready[0], &go, 1) == 1;
  close(ready[0]);
  if (!began) throw std::runtime_error("the child did not begin its write");
}

void ForkedWrite::kill_now() const { kill(child_, SIGKILL); }

ForkedWrite::End ForkedWrite::wait_for_end() const {
  int status = 0;
  if (waitpid(child_, &status, 0) != child_) throw std::runtime_error("waitpid failed");
  if (!WIFEXITED(status)) return End::Killed;
  return WEXITSTATUS(status) == 0 ? End::Written : End::Failed;
}

KillWindow::KillWindow(std::chrono::microseconds first_guess, std::uint32_t seed)
    : window_(std::max(std::chrono::microseconds(1), first_guess)), random_(seed) {}

std::chrono::microseconds KillWindow::next_delay() {
  // The counts are totals over the runs so far, so the window stops moving once both kinds have
  // occurred. From 500 µs, ten runs without a late kill give 1000 µs, and delays up to 2000.
  if (runs_ > 0 && runs_ % kRunsPerWindow == 0) {
    if (late_ == 0) window_ *= 2;
    if (early_ == 0) window_ = std::max(std::chrono::microseconds(1), window_ / 2);
  }
  ++runs_;
  return std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, 2 * window_.count())(random_));
}

}  // namespace vaskel::testing

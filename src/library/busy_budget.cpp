#include "library/busy_budget.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <thread>

namespace vaskel::library {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Short waits first, as SQLite's own busy timeout makes them: a lock held
// for the moment of a commit is passed at once, a long one costs few
// wake-ups.
constexpr std::array<milliseconds, 12> kDelays = {
    milliseconds(1),  milliseconds(2),  milliseconds(5),  milliseconds(10), milliseconds(15), milliseconds(20),
    milliseconds(25), milliseconds(25), milliseconds(25), milliseconds(50), milliseconds(50), milliseconds(100)};

nanoseconds sleep_for(nanoseconds time) {
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(time);
  return std::chrono::steady_clock::now() - started;
}

}  // namespace

struct BusyBudget::State {
  nanoseconds total;
  Wait wait;
  nanoseconds spent{0};
  std::uint64_t exhaustions = 0;
};

BusyBudget::BusyBudget(milliseconds total) : BusyBudget(total, sleep_for) {}

BusyBudget::BusyBudget(milliseconds total, Wait wait)
    : state_(std::make_shared<State>(State{.total = total, .wait = std::move(wait)})) {}

bool BusyBudget::govern(sqlite3* handle) const {
  return sqlite3_busy_handler(handle, &BusyBudget::on_busy, state_.get()) == SQLITE_OK;
}

nanoseconds BusyBudget::spent() const { return state_->spent; }

std::uint64_t BusyBudget::exhaustions() const { return state_->exhaustions; }

int BusyBudget::on_busy(void* opaque, int attempts) {
  auto& state = *static_cast<State*>(opaque);
  const nanoseconds left = state.total - state.spent;
  if (left <= nanoseconds(0)) {
    ++state.exhaustions;
    return 0;  // SQLite answers the statement with its busy error
  }
  const auto step = static_cast<std::size_t>(std::max(attempts, 0));
  const nanoseconds delay = std::min<nanoseconds>(kDelays[std::min(step, kDelays.size() - 1)], left);
  // At least the time asked for counts, so the budget runs out whatever the
  // wait reports.
  state.spent += std::max(state.wait(delay), delay);
  return 1;  // try again
}

}  // namespace vaskel::library

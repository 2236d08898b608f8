// How long one command may wait, in all, for databases that another program
// (Engine DJ) holds. Every connection the command opens draws on the same
// budget, so a library that stays locked costs the command one wait, not
// one per statement: an inspection alone runs about nine statements on
// three connections per database.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

struct sqlite3;

namespace vaskel::library {

// The whole wait of one command.
inline constexpr std::chrono::milliseconds kBusyBudget{5000};

// A handle to one command's budget: copies share it, and a connection that
// draws on it keeps it alive. Used by one thread at a time, as the
// connections are.
class BusyBudget {
 public:
  // Waits up to the given time and returns how long it really waited.
  using Wait = std::function<std::chrono::nanoseconds(std::chrono::nanoseconds)>;

  // Not explicit: a test or caller that names a duration names the budget
  // of that length, fresh.
  BusyBudget(std::chrono::milliseconds total = kBusyBudget);
  // With `wait` in place of sleeping the thread: tests count the waits.
  BusyBudget(std::chrono::milliseconds total, Wait wait);

  // Makes `handle` wait on this budget whenever a database it needs is
  // held (sqlite3_busy_handler); false when SQLite refuses. A copy of the
  // budget must live as long as the handle: Connection::wait_within keeps
  // one.
  bool govern(sqlite3* handle) const;

  // How long the connections have waited so far.
  std::chrono::nanoseconds spent() const;
  // How often a connection gave up because the budget was spent: each such
  // statement failed with SQLite's busy error.
  std::uint64_t exhaustions() const;

 private:
  struct State;
  static int on_busy(void* state, int attempts);

  std::shared_ptr<State> state_;
};

}  // namespace vaskel::library

// A time limit on the statements of the write transaction. Engine DJ's own
// triggers run inside them, and a damaged library can make a trigger loop
// for minutes or for ever, holding the write lock that Engine DJ and every
// other writer then wait for; past the limit SQLite interrupts the running
// statement and the transaction rolls back.
#pragma once

#include <chrono>
#include <string_view>

#include "library/connection.hpp"

namespace vaskel::playlist {

// Far above what a sound write needs (2,000 entries into a library of a
// hundred thousand tracks take a few seconds, and a slow drive several
// times that), and short enough that a trigger that loops is given up while
// the user still waits for the answer.
inline constexpr std::chrono::milliseconds kWriteBudget{60'000};

inline constexpr std::string_view kWriteOutOfTimeMessage =
    "The Engine DJ library could not be written in time. No changes were committed.";

// While it lives, every statement of `connection` is interrupted
// (SQLITE_INTERRUPT) once `budget` has passed since it was made; SQLite
// looks at the clock every thousand virtual-machine steps, so a
// statement that is slow for want of steps (a file read, a lock wait
// bounded by the busy timeout) is not cut short. Used on one thread with
// its connection; the connection must outlive it.
class WriteBudget {
 public:
  WriteBudget(const library::Connection& connection, std::chrono::milliseconds budget);
  // Removes the limit, so that the COMMIT or ROLLBACK that follows always
  // runs to its end.
  ~WriteBudget();
  WriteBudget(const WriteBudget&) = delete;
  WriteBudget& operator=(const WriteBudget&) = delete;

  // True once a statement was interrupted for the limit.
  bool ran_out() const { return ran_out_; }

 private:
  static int on_progress(void* budget);

  const library::Connection& connection_;
  std::chrono::steady_clock::time_point deadline_;
  bool ran_out_ = false;
};

}  // namespace vaskel::playlist

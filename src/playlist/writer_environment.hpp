// What the playlist writer is given from outside: the user's clock and how
// long a statement waits for a database that another program holds. The
// command table passes the real ones; tests pass a fixed clock and a short
// wait.
#pragma once

#include <chrono>

#include "library/read_only.hpp"
#include "platform/wall_clock.hpp"

namespace vaskel::playlist {

struct WriterEnvironment {
  const platform::WallClock& clock;  // read once per write, for lastEditTime
  std::chrono::milliseconds busy_timeout = library::kBusyTimeout;  // every connection the writer opens
};

}  // namespace vaskel::playlist

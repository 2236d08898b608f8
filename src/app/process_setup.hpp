// The process-wide set-up that every program of Vaskel (the application,
// its tools and its test programs) makes first in main, before any thread
// starts and before any other SQLite use.
#pragma once

#include "common/result.hpp"

namespace vaskel::app {

// Large blocks mapped apart (see free_memory.hpp), then SQLite without URI
// file names; the message says what failed.
Result<void> prepare_process();

}  // namespace vaskel::app

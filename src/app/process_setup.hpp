// The process-wide set-up that every program of Vaskel (the application,
// its tools and its test programs) makes first in main, before any thread
// starts and before any other SQLite or HTTP use.
#pragma once

#include "common/result.hpp"

namespace vaskel::app {

// Large blocks mapped apart (see free_memory.hpp), SQLite without URI file
// names, then the HTTP client library. The message says which failed.
Result<void> prepare_process();

}  // namespace vaskel::app

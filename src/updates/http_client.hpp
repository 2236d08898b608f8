// The process-wide start of the HTTP client library. libcurl's global set-up
// is not thread-safe, so each program's main makes it once before it starts
// any thread; a transfer handle made without it would make it lazily, racing
// with other threads.
#pragma once

#include "common/result.hpp"

namespace vaskel::updates {

// Fails with libcurl's text when its TLS or network layer cannot start.
// Never undone: the process ends with the library still set up.
Result<void> start_http_client();

}  // namespace vaskel::updates

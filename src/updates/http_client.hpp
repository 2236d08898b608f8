// The process-wide start of the HTTP client library, made by the first
// transfer rather than by every program at its start: its TLS and network
// layers' set-up is memory that a process which never fetches (an import
// preview, a backup) would hold for its whole life. Every transfer calls
// this first, and the first call's set-up ends before any caller goes on,
// so that no other libcurl call runs beside it on another thread.
#pragma once

#include "common/result.hpp"

namespace vaskel::updates {

// Fails with libcurl's text when its TLS or network layer cannot start;
// every later call gives the same answer. Never undone: the process ends
// with the library set up.
Result<void> start_http_client();

}  // namespace vaskel::updates

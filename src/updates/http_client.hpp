// The process-wide start of the HTTP client library, made by the first
// transfer rather than by every program at its start: its TLS and network
// layers' set-up is memory that a process which never fetches (an import
// preview, a backup) would hold for its whole life. libcurl's global
// set-up is thread-safe from 7.84 on (Debian 12 has 7.88), and the first
// transfer's call makes it once.
#pragma once

#include "common/result.hpp"

namespace vaskel::updates {

// Fails with libcurl's text when its TLS or network layer cannot start;
// every later call gives the same answer. Never undone: the process ends
// with the library set up.
Result<void> start_http_client();

}  // namespace vaskel::updates

// Asking the update endpoint for the latest stable release.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "updates/release_validation.hpp"

namespace vaskel::updates {

// Where and how a fetch connects. The product always uses
// official_update_endpoint(); tests reach a loopback server under the
// product's own host name with the other fields.
struct UpdateEndpoint {
  std::string url;  // the release record's https address
  // From the start of the request until the last byte of the body.
  std::chrono::milliseconds timeout{10'000};
  std::string ca_file;     // the certificates trusted; empty: the system's store
  std::string connect_to;  // libcurl's "HOST:PORT:ADDRESS:PORT"; empty: the host's own address
};

// What a fetch answers when no response head arrives; the test bridge's
// stand-in for an unreachable endpoint answers the same.
inline constexpr std::string_view kUpdateUnavailableMessage =
    "Update check is temporarily unavailable. Try again later.";

// The built-in endpoint: the release record's address of the build settings,
// 10 seconds, the system's certificate store.
UpdateEndpoint official_update_endpoint();

// One GET of the release record, without redirects, with a fresh client,
// then the record read and validated against `running_version`. Blocks the
// calling thread (a worker of the asynchronous commands) for at most the
// endpoint's timeout; keeps nothing. Failures, first one wins:
// "Update check is temporarily unavailable. Try again later." (no response
// head: no connection, name or certificate refused, timeout),
// "Update information is not available yet." (status 400 to 599),
// "Invalid update response." (a body, declared or read, over 65536 bytes),
// libcurl's own text (the client cannot be set up, or the body breaks off
// or times out), "The update server did not return release information."
// (a body that is no release record), or the validation's message.
Result<ValidatedRelease> fetch_latest_release(const UpdateEndpoint& endpoint,
                                              std::string_view running_version);

}  // namespace vaskel::updates

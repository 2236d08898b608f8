// Whether a fetched release record may be used at all, and whether it is a
// newer stable release than the running program.
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "updates/update_release.hpp"

namespace vaskel::updates {

struct ValidatedRelease {
  UpdateRelease release;  // the texts as received, `available` computed
  // The download address as the URL parser serialised it ("https://" host
  // path): what the browser is given, so that it opens exactly the address
  // the checks were made on.
  std::string download_address;
  bool operator==(const ValidatedRelease&) const = default;
};

// Checks, in this order, stopping at the first failure: the release
// version ("Invalid release version."), the running version ("Invalid
// application version."), the download address as a URL ("Invalid update
// download URL.") and as an official installer address: https, on the
// product's domain or its download host, no user, password or port, a path
// ending in the Debian package of this build's architecture ("_amd64.deb"
// on amd64; case-sensitive), no query or fragment ("Update download must
// use an official Vaskel HTTPS installer URL."), then notes of at most
// 32000 bytes ("Release notes are too large."). Pure: no network, no files.
Result<ValidatedRelease> validate_update_release(UpdateRelease release,
                                                 std::string_view running_version);

}  // namespace vaskel::updates

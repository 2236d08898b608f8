// The two commands of the page's update panel. Each fetches and validates
// the release record afresh: the page never hands an address to the
// backend, so the only address ever opened is one that has just passed the
// validation.
#pragma once

#include <functional>
#include <string_view>

#include "common/result.hpp"
#include "platform/browser_opener.hpp"
#include "updates/release_fetch.hpp"
#include "updates/update_release.hpp"

namespace vaskel::updates {

// Where the commands learn of the latest release: in the product always a
// fresh fetch from the endpoint; the loopback test bridge stands in a fixed
// record that passes the same validation.
using ReleaseSource = std::function<Result<ValidatedRelease>()>;

Result<UpdateRelease> check_for_updates(const ReleaseSource& latest);
Result<void> open_update_download(const ReleaseSource& latest, platform::BrowserOpener& browser);

// The validated record, `available` false included; or the fetch's message.
Result<UpdateRelease> check_for_updates(const UpdateEndpoint& endpoint,
                                        std::string_view running_version);

// Opens the installer download of a newer stable release in the browser and
// returns without waiting for it. Fails with the fetch's message, with "No
// newer stable release is available." (nothing is started), or with "Cannot
// open the update download: {system text}".
Result<void> open_update_download(const UpdateEndpoint& endpoint, std::string_view running_version,
                                  platform::BrowserOpener& browser);

}  // namespace vaskel::updates

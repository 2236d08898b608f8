#include "updates/update_commands.hpp"

namespace vaskel::updates {

Result<UpdateRelease> check_for_updates(const ReleaseSource& latest) {
  auto fetched = latest();
  if (!fetched) return std::move(fetched).error();
  return std::move(fetched).value().release;
}

Result<void> open_update_download(const ReleaseSource& latest, platform::BrowserOpener& browser) {
  const auto fetched = latest();
  if (!fetched) return fetched.error();
  if (!fetched->release.available) return fail("No newer stable release is available.");
  // The parsed form, not the text received: a browser or the system's
  // handler may read an odd address differently from our parser, and then
  // open a host the checks never saw.
  return platform::open_url_in_browser(browser, fetched->download_address, "update download");
}

Result<UpdateRelease> check_for_updates(const UpdateEndpoint& endpoint,
                                        std::string_view running_version) {
  return check_for_updates([&] { return fetch_latest_release(endpoint, running_version); });
}

Result<void> open_update_download(const UpdateEndpoint& endpoint, std::string_view running_version,
                                  platform::BrowserOpener& browser) {
  return open_update_download([&] { return fetch_latest_release(endpoint, running_version); },
                              browser);
}

}  // namespace vaskel::updates

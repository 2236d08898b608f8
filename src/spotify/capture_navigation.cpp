#include "spotify/capture_navigation.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/url.hpp"
#include "spotify/capture_message.hpp"
#include "spotify/web_player.hpp"

namespace vaskel::spotify {

namespace {

// The script's error for a playlist page that never showed its track list;
// the page maps it, like every capture failure, to the advice to check the
// internet connection.
constexpr const char* kPageNotReady = "SPOTIFY_SCROLL_PAGE_NOT_READY";

}  // namespace

bool is_allowed_capture_navigation(std::string_view address) {
  const auto url = platform::parse_url(address);
  return url && url->scheme == "https" && is_web_player_host(url->host);
}

// The filter keeps the window on the web player, but the view's address
// decides all the same: no title of another page ever reaches the loop.
void forward_capture_title(std::string_view address, std::string_view title,
                           const CaptureSender& titles) {
  if (!is_allowed_capture_navigation(address)) return;
  const auto message = capture_message_in_title(title);
  if (!message) return;
  // A failed send means the loop has ended; nothing is waiting any more.
  (void)titles.send(std::string(*message));
}

void end_capture_on_failed_load(std::string_view address, const CaptureSender& titles) {
  if (!is_allowed_capture_navigation(address)) return;
  (void)titles.send(nlohmann::json{{"kind", "error"}, {"error", kPageNotReady}}.dump());
}

}  // namespace vaskel::spotify

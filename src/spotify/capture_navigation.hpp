// What the capture window lets its page do, and which of its titles reach
// the capture loop: only the web player's own pages, over https.
#pragma once

#include <string_view>

#include "spotify/capture_channel.hpp"

namespace vaskel::spotify {

// True when `address` parses with the scheme https and the web player's
// host (or its "www." form); port, path, query and user information are
// not looked at. The capture window cancels every other navigation, of its
// top frame and of its frames alike, and every new window.
bool is_allowed_capture_navigation(std::string_view address);

// The capture window's title handler: when the view shows an allowed page
// (`address`) and `title` carries a capture message, the message goes into
// the channel. Every other title is ignored, as is a send after the loop
// has gone. Never waits.
void forward_capture_title(std::string_view address, std::string_view title,
                           const CaptureSender& titles);

// The capture window's top frame could not load `address` at all (no
// network, no name, TLS refused): the script will never run, so when it is
// a page of the web player the capture ends at once, with the script's own
// failure for a playlist page that never showed, rather than at its time
// limit. A failed load elsewhere changes nothing. Never waits.
void end_capture_on_failed_load(std::string_view address, const CaptureSender& titles);

}  // namespace vaskel::spotify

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

}  // namespace vaskel::spotify

// The Spotify web player, whose public playlist pages are captured.
#pragma once

#include <string_view>

namespace vaskel::spotify {

// The only host, besides the same host under "www.", whose links are taken
// and whose pages the capture window may show.
inline constexpr std::string_view kWebPlayerHost = "open.spotify.com";

}  // namespace vaskel::spotify

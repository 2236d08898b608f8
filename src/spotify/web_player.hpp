// The Spotify web player, whose public playlist pages are captured.
#pragma once

#include <string_view>

namespace vaskel::spotify {

// The only host, besides the same host under "www.", whose links are taken
// and whose pages the capture window may show.
inline constexpr std::string_view kWebPlayerHost = "open.spotify.com";

// True for the web player's host or its "www." form, as the URL parser
// gives hosts (lower case); nothing else, no other subdomain, no final dot.
inline bool is_web_player_host(std::string_view host) {
  if (host.starts_with("www.")) host.remove_prefix(4);
  return host == kWebPlayerHost;
}

}  // namespace vaskel::spotify

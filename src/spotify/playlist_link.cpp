/*
 * Gets a playlist id out of pasted text by two routes that end in the same id check. Text with the
 * URI prefix skips URL parsing; other text must pass the checks of syntax, scheme, host and path
 * in that order, and the first that fails chooses the message.
 */
#include "spotify/playlist_link.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/text.hpp"
#include "platform/url.hpp"
#include "spotify/web_player.hpp"

namespace vaskel::spotify {

namespace {

constexpr std::string_view kUriPrefix = "spotify:playlist:";
constexpr std::string_view kPlaylistSegment = "playlist";
constexpr std::size_t kShortestId = 10;
constexpr std::size_t kLongestId = 64;

// Bytes of a non-ASCII UTF-8 letter fall outside all three ranges, so such an id is refused.
bool is_ascii_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Result<std::string> validate_spotify_playlist_id(std::string_view candidate) {
  const std::string_view id = trim_white_space(candidate);
  if (id.size() < kShortestId || id.size() > kLongestId ||
      !std::all_of(id.begin(), id.end(), is_ascii_letter_or_digit)) {
    return fail("Spotify playlist má neplatný identifikátor.");
  }
  return std::string(id);
}

Result<std::string> parse_spotify_playlist_id(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.starts_with(kUriPrefix)) {
    // The whole rest is checked as the id, so a URI with "?" after its id is refused.
    return validate_spotify_playlist_id(trimmed.substr(kUriPrefix.size()));
  }

  const auto url = platform::parse_url(trimmed);
  if (!url) return fail("Vlož platný odkaz na verejný Spotify playlist.");
  if (url->scheme != "https") return fail("Spotify odkaz musí používať zabezpečenú adresu https://.");
  // The parser gives an https host in lower case, international names in
  // their ASCII form, and keeps a final dot, which is refused here.
  if (!is_web_player_host(url->host)) {
    return fail("Podporované sú iba odkazy z " + std::string(kWebPlayerHost) + ".");
  }

  const std::vector<std::string_view> segments = platform::path_segments(*url);
  // Takes the first segment that matches exactly, at any depth: "/user/x/playlist/{id}" gives the
  // same id as "/playlist/{id}".
  const auto playlist = std::find(segments.begin(), segments.end(), kPlaylistSegment);
  if (playlist == segments.end()) return fail("Odkaz neukazuje na Spotify playlist.");
  // Must come before the last line, which reads the segment after the match.
  if (playlist + 1 == segments.end()) return fail("V Spotify odkaze chýba identifikátor playlistu.");
  return validate_spotify_playlist_id(*(playlist + 1));
}

}  // namespace vaskel::spotify

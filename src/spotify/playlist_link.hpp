// The playlist a pasted Spotify link or URI names: the first step of a
// Spotify import, before any window opens or file is written. The messages
// are Slovak sentences that the page maps by their word "spotify".
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace vaskel::spotify {

// "spotify:playlist:{id}", or an https link on the web player's host (or its
// "www." form) whose path holds a "playlist" segment followed by the id.
// Port, user information, query and fragment are not looked at. Answers the
// id with its letter case kept, or the one message that says what is wrong.
Result<std::string> parse_spotify_playlist_id(std::string_view text);

// The candidate trimmed of White_Space, when it is 10 to 64 ASCII letters and
// digits; else "Spotify playlist má neplatný identifikátor.".
Result<std::string> validate_spotify_playlist_id(std::string_view candidate);

}  // namespace vaskel::spotify

// The rule that turns the playlist name the user typed into the name the
// writer stores in Playlist.title and reports back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace vaskel::playlist {

// Counted in Unicode scalar values, not bytes.
inline constexpr std::size_t kMaxPlaylistNameLength = 200;

// The name with White_Space removed from both ends (nothing else changes:
// no case folding, no normalisation), or, checked in this order:
// "Enter a playlist name."; "The playlist name must be 200 characters or
// fewer."; "The playlist name cannot contain slashes or control
// characters." (U+0000 to U+001F, '/', '\', U+007F to U+009F). The name
// arrives from a JSON argument, so it is valid UTF-8. Pure.
Result<std::string> validate_playlist_name(std::string_view requested);

}  // namespace vaskel::playlist

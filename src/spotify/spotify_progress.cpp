/*
 * Packs a capture's progress into compact JSON and hands it to the emitter; an unknown expected
 * count goes out as 0.
 */
#include "spotify/spotify_progress.hpp"

namespace vaskel::spotify {

void to_json(OrderedJson& json, const SpotifyProgress& progress) {
  json = OrderedJson{{"loaded", progress.loaded},
                     {"expected", progress.expected},
                     {"playlistName", progress.playlist_name}};
}

void emit_spotify_progress(const EventEmitter& emit, std::uint64_t loaded,
                           std::optional<std::uint64_t> expected, std::string_view playlist_name) {
  const SpotifyProgress progress{loaded, expected.value_or(0), std::string(playlist_name)};
  // Building the OrderedJson from the struct is what calls to_json above.
  emit(kSpotifyProgressEvent, compact_json(OrderedJson(progress)));
}

}  // namespace vaskel::spotify

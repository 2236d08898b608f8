// load_spotify_track_list: a public Spotify playlist link becomes a
// temporary TXT track list that the import preview reads like any other.
// The command opens the hidden capture window on the playlist page, lets
// the capture loop collect what the capture script reports while the page
// hears of the progress, destroys the window and writes the list.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "matching/track_list_file.hpp"
#include "platform/monotonic_clock.hpp"
#include "spotify/capture_window.hpp"
#include "spotify/spotify_progress.hpp"

namespace vaskel::spotify {

// What the command takes from the running application.
struct SpotifyImportServices {
  // Null in a host that shows no web view (vaskel-invoke): no capture can
  // run there.
  CaptureWindows* windows;
  // The application's per-user data folder; none when it cannot be found.
  std::optional<std::filesystem::path> data_folder;
  EventEmitter emit;
  const platform::MonotonicClock& clock;
};

// The page of the playlist `playlist_id` (as parse_spotify_playlist_id
// gives it) on the web player, serialised by the URL parser. Error:
// "SPOTIFY_SCROLL_URL: {}" with the parser's description.
Result<std::string> capture_start_address(std::string_view playlist_id);

// Runs one capture of the playlist that `url` links to, on the calling
// thread (a worker of the asynchronous pool), which it blocks for at most
// the capture loop's time limit. Emits one progress event once the window
// is built and one for every message the loop reads. Whatever the loop's
// outcome, the window it built is destroyed before the list is written.
// Error, unchanged from where it arose: the link check's Slovak message;
// "SPOTIFY_SCROLL_WINDOW: {}" when no window can be built;
// "SPOTIFY_SCROLL_URL: {}"; "SPOTIFY_SCROLL_CACHE: {}" when the capture data
// folder cannot be made; "SPOTIFY_SCROLL_TASK: {}" when the loop failed
// unexpectedly; the loop's own end; the temporary list's message.
Result<matching::TrackListFile> load_spotify_track_list(const SpotifyImportServices& services,
                                                        std::string_view url);

}  // namespace vaskel::spotify

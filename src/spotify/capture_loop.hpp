// Turns the capture script's messages into the ordered track list of one
// playlist, telling the page how far it has come. It holds the one time
// limit of a capture: 180 seconds for the whole run, however many messages
// come. It blocks its thread (a worker of the blocking pool) until it ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/monotonic_clock.hpp"
#include "spotify/capture_channel.hpp"
#include "spotify/spotify_progress.hpp"

namespace vaskel::spotify {

inline constexpr std::chrono::seconds kCaptureTimeLimit{180};
// The name of a playlist whose page never showed a usable one.
inline constexpr std::string_view kFallbackPlaylistName = "Spotify playlist";
// Positions 1 to this are kept; an expected count is capped to it.
inline constexpr std::uint64_t kMaxCapturedTracks = 500;
// In characters (Unicode scalar values), after white space is normalised.
inline constexpr std::size_t kMaxPlaylistNameLength = 500;
inline constexpr std::size_t kMaxArtistOrTitleLength = 1000;

struct ArtistAndTitle {
  std::string artist;
  std::string title;
  bool operator==(const ArtistAndTitle&) const = default;
};

struct CapturedPlaylist {
  std::string playlist_name;
  std::vector<ArtistAndTitle> tracks;  // in position order; never empty
  bool operator==(const CapturedPlaylist&) const = default;
};

// What one run works with. The messages come from the capture window's
// channel; the clock measures the time limit from the start of the run.
struct CaptureRun {
  std::unique_ptr<CaptureMessageSource> messages;  // released when the run ends
  EventEmitter emit;
  const platform::MonotonicClock& clock;
  std::chrono::steady_clock::duration time_limit = kCaptureTimeLimit;
};

// Reads messages until the script's "done" or "error", a message that does
// not read or has an unknown kind, or the end of the time limit (which a
// closed channel brings at once). Emits one progress event for every message
// read. Error: the SPOTIFY_SCROLL_ text of the end, or the script's own error
// text unchanged.
Result<CapturedPlaylist> run_spotify_capture(CaptureRun run);

}  // namespace vaskel::spotify

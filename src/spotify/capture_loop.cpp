#include "spotify/capture_loop.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "spotify/capture_message.hpp"
#include "spotify/whitespace.hpp"

namespace vaskel::spotify {

namespace {

// What the run has gathered so far.
class CaptureState {
 public:
  // Takes what a message that was read brings: a usable name, a non-zero
  // count, the tracks within the limits. Everything else is passed over.
  void take(const CaptureMessage& message) {
    if (message.playlist_name) {
      std::string name = normalize_whitespace(*message.playlist_name);
      if (!name.empty() && code_point_count(name) <= kMaxPlaylistNameLength) {
        playlist_name_ = std::move(name);
      }
    }
    if (message.expected_count && *message.expected_count != 0) {
      expected_count_ = std::min(*message.expected_count, kMaxCapturedTracks);
    }
    if (message.tracks) {
      for (const CapturedTrack& track : *message.tracks) take(track);
    }
  }

  void emit_progress(const EventEmitter& emit) const {
    emit_spotify_progress(emit, tracks_.size(), expected_count_, playlist_name_);
  }

  // The playlist once the script says it is done: positions 1 to the
  // expected count, which must all be there; those above it are dropped.
  Result<CapturedPlaylist> finish() {
    if (!expected_count_) return fail("SPOTIFY_SCROLL_COUNT_MISSING");
    CapturedPlaylist playlist{playlist_name_, {}};
    for (auto& [position, track] : tracks_) {
      if (position > *expected_count_) break;
      playlist.tracks.push_back(std::move(track));
    }
    if (playlist.tracks.size() != *expected_count_) {
      return fail(fill_in("SPOTIFY_SCROLL_INCOMPLETE: loaded={} expected={}", playlist.tracks.size(),
                          *expected_count_));
    }
    return playlist;
  }

  Error timeout() const {
    return fail(fill_in("SPOTIFY_SCROLL_TIMEOUT: loaded={} expected={}", tracks_.size(),
                        expected_count_.value_or(0)));
  }

 private:
  void take(const CapturedTrack& track) {
    if (track.position < 1 || track.position > kMaxCapturedTracks) return;
    std::string title = normalize_whitespace(track.title);
    std::string artist = normalize_whitespace(track.artist);
    if (!is_usable_text(title) || !is_usable_text(artist)) return;
    // A later message may correct a row the page re-rendered.
    tracks_[track.position] = ArtistAndTitle{std::move(artist), std::move(title)};
  }

  static bool is_usable_text(std::string_view text) {
    return !text.empty() && code_point_count(text) <= kMaxArtistOrTitleLength;
  }

  std::string playlist_name_{kFallbackPlaylistName};
  std::optional<std::uint64_t> expected_count_;  // once set, 1 to kMaxCapturedTracks
  std::map<std::uint64_t, ArtistAndTitle> tracks_;  // by position, at most 500
};

}  // namespace

Result<CapturedPlaylist> run_spotify_capture(CaptureRun run) {
  const platform::MonotonicClock::TimePoint deadline = run.clock.now() + run.time_limit;
  CaptureState state;
  while (true) {
    const auto now = run.clock.now();
    if (now >= deadline) return state.timeout();
    // A wait that ends empty means the time is up or the window is gone;
    // either way nothing more will come in time.
    std::optional<std::string> text = run.messages->receive(deadline - now);
    if (!text) return state.timeout();

    auto message = read_capture_message(*text);
    if (!message) return fail("SPOTIFY_SCROLL_MESSAGE: " + message.error().message);
    state.take(*message);
    state.emit_progress(run.emit);

    // Kinds compare exactly: "Done" is no kind the script sends.
    if (message->kind == "batch") continue;
    if (message->kind == "done") return state.finish();
    if (message->kind == "error") return fail(message->error.value_or("SPOTIFY_SCROLL_SCRIPT"));
    return fail("SPOTIFY_SCROLL_MESSAGE: unknown message");
  }
}

}  // namespace vaskel::spotify

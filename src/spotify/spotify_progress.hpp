// How far a capture has come, as the page's import overlay shows it: one
// application event when the capture window is up and one for every capture
// message read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace vaskel::spotify {

inline constexpr std::string_view kSpotifyProgressEvent = "vaskel://spotify-progress";

struct SpotifyProgress {
  std::uint64_t loaded = 0;    // positions captured so far
  std::uint64_t expected = 0;  // the expected count, 0 while it is not known
  std::string playlist_name;
  bool operator==(const SpotifyProgress&) const = default;
};

void to_json(OrderedJson& json, const SpotifyProgress& progress);

// Emits an application event (name, JSON payload) to every page; callable
// from any thread. Delivery failures stay with the emitter: a lost progress
// event is no failure of the capture.
using EventEmitter = std::function<void(std::string_view event, std::string payload_json)>;

void emit_spotify_progress(const EventEmitter& emit, std::uint64_t loaded,
                           std::optional<std::uint64_t> expected, std::string_view playlist_name);

}  // namespace vaskel::spotify

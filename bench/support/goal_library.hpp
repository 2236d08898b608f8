// The library the speed goals are measured on: 100,000 tracks in the shape
// of an electronic-music collection (synthetic_library.hpp: about 870
// artists of about 115 tracks, titles of a few dozen shared words, every
// file in one flat Music folder), their files and hot cues on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace vaskel::bench {

inline constexpr std::int64_t kGoalLibraryTracks = 100'000;

// Runs `body` on the library under `given`, or without one on a library
// of `tracks` tracks made in a temporary folder (the time that took
// printed) and removed after; its status, or 1 when the library cannot be
// made.
int with_goal_library(const std::optional<std::filesystem::path>& given,
                      const std::function<int(const std::filesystem::path&)>& body,
                      std::int64_t tracks = kGoalLibraryTracks);

}  // namespace vaskel::bench

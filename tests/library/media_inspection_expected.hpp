// What an inspection of the test's small libraries answers: the records
// it is compared with, the sound library most cases start from, and the
// inspection run as the page runs it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/media_inspection.hpp"
#include "support/engine_library.hpp"
#include "support/test_host.hpp"

namespace vaskel::library {

inline constexpr std::string_view kEditedAt = "2024-05-01 12:00:00";  // the fixture's lastEditTime

std::string text(std::string_view view);

// The record of one database file, its size read from disk.
DatabaseInfo record(const std::filesystem::path& path, std::string integrity, std::optional<std::string> schema,
                    std::optional<std::int64_t> tracks, std::optional<std::int64_t> playlists,
                    std::optional<std::int64_t> entries, std::optional<std::int64_t> history,
                    std::optional<std::int64_t> versions = 0);

// The parts every inspection of `library` shares; the main record's facts
// are copied in by with_main().
MediaInspection inspection_of(const testing::EngineLibrary& library);
void with_main(MediaInspection& inspection, const DatabaseInfo& main);

// A playlist's summary as the fixture leaves it, edited at kEditedAt.
PlaylistSummary summary(std::int64_t id, std::string title, std::int64_t parent, std::int64_t entries,
                        std::int64_t children);

// Three tracks; top-level playlists A (tracks 1, 2; child C holding track
// 3) and B (empty).
struct SoundContent {
  std::int64_t a = 0, b = 0, c = 0;
  std::vector<std::int64_t> entries_of_a, entries_of_c;
};

SoundContent fill_sound(testing::EngineLibrary& library);
PlaylistDiagnostics sound_diagnostics(const SoundContent& c);

// A sound library on `schema` with a playback history beside it.
MediaInspection sound_library(testing::EngineLibrary& library, std::string schema_version, std::uint64_t tables);

// Runs `inspect_engine_media` through the command table for `root`,
// checking that the media is unchanged afterwards.
testing::RecordedAnswer inspect_through_the_command(const std::filesystem::path& media);

}  // namespace vaskel::library

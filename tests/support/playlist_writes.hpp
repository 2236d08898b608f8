// What the playlist writer's tests send and look at: the arguments of
// preview_playlist_import and create_playlist_from_txt as the page sends
// them, and the logical content
// of the two tables the writer changes, to show that a refused or rolled
// back write left them as they were.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vaskel::testing {

// One TrackSelection record.
nlohmann::json track_selection(std::uint64_t line_number, std::string_view database_uuid,
                               std::int64_t origin_track_id);

// The arguments, with `picks` as both selectedTracks and lockedTracks (as
// the page sends them) and both preferences off; backupDestination null
// unless given.
nlohmann::json create_playlist_arguments(const std::filesystem::path& root, std::string_view playlist_name,
                                         const std::filesystem::path& list,
                                         const nlohmann::json& picks = nlohmann::json::array(),
                                         const nlohmann::json& backup_destination = nullptr);

// The arguments of a preview of `list` with both preferences off, nothing
// locked and its progress on channel "1".
nlohmann::json preview_import_arguments(const std::filesystem::path& root, const std::filesystem::path& list);

// Every row of Playlist and PlaylistEntity, every column the writer reads
// or writes, quoted by SQLite, in id order: one line per row.
std::string dump_playlist_tables(const std::filesystem::path& database);

// The first row of "PRAGMA quick_check" on a read-only connection.
std::string quick_check(const std::filesystem::path& database);

}  // namespace vaskel::testing

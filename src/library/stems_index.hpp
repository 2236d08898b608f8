// Which tracks have stem files: Engine DJ writes them below the folder
// "Stems" of the library folder, named "{track id} {database uuid}.stems".
// Only the names and sizes are looked at; the files are never opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace vaskel::library {

inline constexpr std::string_view kStemsFolderName = "Stems";
inline constexpr std::string_view kStemsExtension = "stems";  // case-sensitive

// (track id, normalised database UUID) of every stem file found.
using StemsIndex = std::set<std::pair<std::int64_t, std::string>>;

// Walks "Stems" of the library folder to any depth. A file counts when its
// extension is exactly "stems", it is not empty, and its stem is a decimal
// id, a space and a UUID (white space around the UUID allowed). Never
// fails: a missing or unreadable folder gives an empty index.
StemsIndex scan_stems(const std::filesystem::path& library_folder);

// A stem file may name a track by its row id in this library with this
// library's UUID, or by its origin identity; the UUIDs are taken as stored
// (not trimmed) and a text that is no UUID matches nothing.
bool has_stems(const StemsIndex& index, std::int64_t track_id, std::string_view library_uuid,
               std::int64_t origin_track_id, std::string_view origin_database_uuid);

}  // namespace vaskel::library

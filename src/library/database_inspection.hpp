// The description of one database file of a library: its role, size,
// integrity and schema facts. Read-only and never failing: every problem of
// the file becomes a value of its record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "library/read_only.hpp"

namespace vaskel::library {

inline constexpr std::string_view kMainLibraryRole = "Main library";
inline constexpr std::string_view kPlaybackHistoryRole = "Playback history";
inline constexpr std::string_view kAuxiliaryRole = "Engine auxiliary";
// The integrity of a database whose path is not valid UTF-8: no database
// connection takes such a path, so the file is not opened at all.
inline constexpr std::string_view kNotChecked = "not checked";

struct DatabaseInfo {
  std::string name;       // the file name; "unknown.db" when the path has none
  std::string path;       // as passed in
  std::string role;       // one of the three role texts above
  std::uint64_t size = 0; // bytes; 0 when the metadata cannot be read
  // The first row of "PRAGMA quick_check" ("ok" when intact), or why it
  // could not be read, or why the file could not be opened, or kNotChecked.
  std::string integrity;
  std::optional<std::int64_t> user_version;
  std::optional<std::int64_t> application_id;
  std::optional<std::string> schema_version;
  // Row counts; none when the table does not exist or cannot be counted.
  std::optional<std::int64_t> track_count;
  std::optional<std::int64_t> playlist_count;
  std::optional<std::int64_t> playlist_entry_count;
  std::optional<std::int64_t> history_count;
  // Why the file was not read at all: its objects are not those of Engine
  // DJ's schema, or a playlist write of this process is writing it (the
  // open's message, then in `integrity` too). Not in the JSON: the
  // inspection's warning gives it.
  std::optional<std::string> refusal;
  bool operator==(const DatabaseInfo&) const = default;
};

void to_json(OrderedJson& json, const DatabaseInfo& info);

// "m.db" and "hm.db" by name in any ASCII case; every other file is
// auxiliary.
std::string_view database_role(std::string_view name);

// Opens the file on a connection of its own, closed before returning; a
// held database is waited for out of `budget`.
DatabaseInfo inspect_database(const std::filesystem::path& path, const BusyBudget& budget = BusyBudget());

// One record per path, in order; one connection open at a time, all
// drawing on the one `budget`.
std::vector<DatabaseInfo> inspect_databases(std::span<const std::filesystem::path> paths,
                                            const BusyBudget& budget = BusyBudget());

}  // namespace vaskel::library

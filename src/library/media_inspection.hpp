// The inspection with which a library is opened: every database described,
// transaction files found, the playlist tree and its links checked, and the
// editing verdict given with its warnings. Everything is read through
// read-only connections, one at a time, all closed before it returns;
// nothing on the media is changed. The playlist writer runs it again as its
// gate immediately before it writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "library/database_inspection.hpp"
#include "library/playlist_diagnostics.hpp"
#include "library/read_only.hpp"

namespace vaskel::library {

struct MediaInspection {
  std::string root;               // as passed in
  std::string library_path;
  std::string database_directory;
  std::string database_path;      // the main database, else Database2 joined with "m.db"
  bool main_database_present = false;
  bool editable = false;
  // Copied from the main database's record (0 or none without one).
  std::uint64_t database_size = 0;
  std::optional<std::int64_t> user_version;
  std::optional<std::int64_t> application_id;
  std::optional<std::string> schema_version;
  std::string integrity;          // "ok" when every database is intact, else "issues found"
  std::uint64_t table_count = 0;  // tables of the main database; 0 when they cannot be counted
  std::optional<std::int64_t> track_count;
  std::optional<std::int64_t> playlist_count;
  std::optional<std::int64_t> playlist_entry_count;
  std::optional<PlaylistDiagnostics> playlist_diagnostics;
  std::vector<DatabaseInfo> databases;  // in list_db_files order
  std::vector<std::string> companion_files;          // active
  std::vector<std::string> dormant_companion_files;  // empty
  std::vector<std::string> warnings;
  bool operator==(const MediaInspection&) const = default;
};

void to_json(OrderedJson& json, const MediaInspection& inspection);

// Fails only when no library is found under `root`:
// "No Engine DJ Database2 structure found. Expected: Engine Library/Database2
// with at least one .db file."
//
// The transaction files are listed before any database is opened, so the
// verdict judges what was there before the inspection: no reader of it
// creates, changes or removes a file on the media, whatever the journal
// mode. Every connection waits out of `budget`; a database held past it is
// reported as such and withholds editing.
Result<MediaInspection> inspect_engine_media(const std::filesystem::path& root,
                                             const BusyBudget& budget = BusyBudget());

}  // namespace vaskel::library

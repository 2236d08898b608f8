/*
 * Turns database files into records of plain values, with failures written into the record instead
 * of returned. The facts that need only the path are filled in first, then the file is opened
 * read-only and queried for the rest. A path that cannot be opened therefore still yields a record
 * with its name, path, role and size.
 */
#include "library/database_inspection.hpp"

#include <system_error>

#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/integrity.hpp"
#include "library/locations.hpp"
#include "library/schema_version.hpp"
#include "library/single_row.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"
#include "library/tables/track_table.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnknownName = "unknown.db";

// The error_code overload keeps a missing or unreadable file from throwing; its error becomes 0,
// which an empty file gives as well.
std::uint64_t size_of(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Both outcomes share one string: the check's own first row, or the failed query's message behind
// a fixed prefix. A damaged database can thus give either form.
std::string read_integrity(const Connection& connection) {
  constexpr std::string_view kFailed = "Integrity check failed: {}";
  auto first_row = query_text(connection, kQuickCheckSql);
  if (!first_row) return fill_in(kFailed, first_row.error().message);
  return std::move(*first_row);
}

}  // namespace

void to_json(OrderedJson& json, const DatabaseInfo& info) {
  json = OrderedJson{
      {"name", info.name},
      {"path", info.path},
      {"role", info.role},
      {"size", info.size},
      {"integrity", info.integrity},
      {"userVersion", optional_json(info.user_version)},
      {"applicationId", optional_json(info.application_id)},
      {"schemaVersion", optional_json(info.schema_version)},
      {"trackCount", optional_json(info.track_count)},
      {"playlistCount", optional_json(info.playlist_count)},
      {"playlistEntryCount", optional_json(info.playlist_entry_count)},
      {"historyCount", optional_json(info.history_count)},
  };
}

// The history name is compared whole, as is the main one, so "HM.DB" is playback history and
// "old-m.db" is auxiliary.
std::string_view database_role(std::string_view name) {
  if (equals_ascii_case_insensitive(name, kHistoryDatabaseName)) return kPlaybackHistoryRole;
  if (equals_ascii_case_insensitive(name, kMainDatabaseName)) return kMainLibraryRole;
  return kAuxiliaryRole;
}

DatabaseInfo inspect_database(const fs::path& path, const BusyBudget& budget) {
  DatabaseInfo info;
  info.name = last_component_text(path).value_or(std::string(kUnknownName));
  info.size = size_of(path);
  info.role = std::string(database_role(info.name));
  info.path = path_text(path);
  // Returns before the open, with the optional fields left empty; the size above needed no
  // database connection.
  if (!is_valid_utf8(path.native())) {
    info.integrity = std::string(kNotChecked);
    return info;
  }

  // Tells a refusal from other open failures: both put their message in integrity, but only a
  // refusal is copied to the field of that name.
  bool refused = false;
  auto connection = open_read_only(path, budget, &refused);
  if (!connection) {
    info.integrity = connection.error().message;
    if (refused) info.refusal = info.integrity;
    return info;
  }
  // Each reading stands alone: one that fails leaves its field empty and the
  // next still runs.
  info.integrity = read_integrity(*connection);
  info.user_version = query_pragma_int(*connection, "PRAGMA user_version");
  info.application_id = query_pragma_int(*connection, "PRAGMA application_id");
  info.schema_version = read_schema_version(*connection);
  // Each count is asked for separately, so a library without one of these tables still gets the
  // counts of the others.
  info.track_count = count_if_table_exists(*connection, kTrackTable);
  info.playlist_count = count_if_table_exists(*connection, kPlaylistTable);
  info.playlist_entry_count = count_if_table_exists(*connection, kPlaylistEntityTable);
  info.history_count = count_if_table_exists(*connection, "Historylist");
  return info;
}

std::vector<DatabaseInfo> inspect_databases(std::span<const fs::path> paths, const BusyBudget& budget) {
  std::vector<DatabaseInfo> infos;
  infos.reserve(paths.size());
  // A path given twice is inspected twice and gives two records, so the result keeps the positions
  // of the input.
  for (const fs::path& path : paths) infos.push_back(inspect_database(path, budget));
  return infos;
}

}  // namespace vaskel::library

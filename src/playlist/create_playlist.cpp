#include "playlist/create_playlist.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "backup/folder_backup.hpp"
#include "common/fill.hpp"
#include "library/locations.hpp"
#include "library/media_inspection.hpp"
#include "library/read_only.hpp"
#include "library/write_in_progress.hpp"
#include "matching/import_preview.hpp"
#include "platform/free_memory.hpp"
#include "playlist/creation_plan.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/editing_verdict_check.hpp"
#include "playlist/inspected_database_file.hpp"
#include "playlist/playlist_name.hpp"
#include "playlist/protected_write.hpp"
#include "playlist/write_location.hpp"

namespace vaskel::playlist {

namespace {

namespace fs = std::filesystem;

// The main database that the root names now, marked as written by this
// command from now on (other commands are refused it meanwhile), and its
// header before the inspection looks at it; none when there is no such
// file. Fails when another write has it.
struct MainDatabaseBefore {
  std::optional<library::DatabaseInUse> writing;
  std::optional<FileBefore> file;
};
Result<MainDatabaseBefore> look_at_main_database(const fs::path& root) {
  auto database = library::locate_library_database(root);
  const std::optional<FileIdentity> identity = database ? library::identify_file(*database) : std::nullopt;
  if (!identity) return MainDatabaseBefore{};
  auto writing = library::DatabaseInUse::write(*identity);
  if (!writing) return std::move(writing).error();
  return MainDatabaseBefore{std::move(writing).value(), look_at_file(*database)};
}

// The preview exactly as the page got it, but silent; the read-only
// connection is closed before this returns.
Result<matching::ImportPreviewBuild> rerun_preview(const fs::path& database, const CreatePlaylistRequest& request,
                                                   const WriterEnvironment& environment) {
  auto connection = library::open_read_only(database, environment.busy_budget);
  if (!connection) return std::move(connection).error();
  const ProgressSink silent = [](ProgressStage, std::uint64_t, std::uint64_t) {};
  return matching::build_import_preview(*connection, request.txt_path, request.preferences, request.locked_tracks,
                                        silent);
}

// The library is still where it was and no program holds its databases:
// the gates found no active transaction file, so one found now was made by
// a program that opened the library since, while the playlist was prepared
// (or the backup asked for was made). The refusal names the files it saw.
Result<void> check_library_idle(const fs::path& root, bool backup_made) {
  const std::optional<fs::path> library_folder = library::resolve_library_root(root);
  if (!library_folder) return fail("The Engine library disappeared before editing.");
  const library::CompanionFiles companions =
      library::collect_companion_files(*library_folder / library::kDatabaseFolderName);
  if (companions.active.empty()) return {};
  std::string names;
  for (const std::string& file : companions.active) {
    if (!names.empty()) names += ", ";
    names += fs::path(file).filename().string();
  }
  if (backup_made) {
    return fail(fill_in("The database became active after backup: {} appeared beside it. Close Engine DJ and try "
                        "again.",
                        names));
  }
  return fail(fill_in("Another program opened the library while the playlist was being prepared: {} appeared "
                      "beside its database. Close Engine DJ, or the program that has the library open, and try "
                      "again.",
                      names));
}

}  // namespace

Result<CreatePlaylistResult> create_playlist_from_txt(const WriterEnvironment& environment,
                                                      const CreatePlaylistRequest& request) {
  const fs::path root(request.root);

  // Gates: the library as it is now may be edited.
  auto before = look_at_main_database(root);
  if (!before) return std::move(before).error();
  const std::optional<FileBefore>& inspected = before->file;
  auto inspection = library::inspect_engine_media(root, environment.busy_budget);
  if (!inspection) return std::move(inspection).error();
  if (auto editable = check_editing_verdict(inspection->schema_version, inspection->editable, inspection->warnings);
      !editable) {
    return std::move(editable).error();
  }
  auto database = library::locate_library_database(root);
  if (!database) return std::move(database).error();
  // The file the gates inspected, and the folder it lies in held open until
  // every connection below is closed again (they are all declared after
  // it): the write must land in this file, whatever the path names by then.
  auto inspected_file =
      InspectedDatabaseFile::identify(*database, inspected ? std::optional(inspected->identity) : std::nullopt,
                                      inspected ? inspected->header : std::nullopt);
  if (!inspected_file) return std::move(inspected_file).error();
  auto location = WriteLocation::open(*database, *inspected_file);
  if (!location) return std::move(location).error();

  // What to write, from a fresh preview and the user's picks.
  auto preview = rerun_preview(*database, request, environment);
  if (!preview) return std::move(preview).error();
  auto plan = build_creation_plan(preview->rows, request.selected_tracks);
  if (!plan) return std::move(plan).error();

  // A copy of the library to go back to, when the caller asks for one here.
  std::optional<backup::BackupResult> backup;
  if (request.backup_destination) {
    auto made = backup::create_library_backup(environment.backup, root, fs::path(*request.backup_destination));
    if (!made) return std::move(made).error();
    backup = std::move(made).value();
  }

  // Last checks before the one read-write connection is opened.
  if (environment.before_idle_check) environment.before_idle_check();
  if (auto idle = check_library_idle(root, backup.has_value()); !idle) return std::move(idle).error();
  auto name = validate_playlist_name(request.playlist_name);
  if (!name) return std::move(name).error();
  if (environment.before_editing) environment.before_editing();
  // A path that names another file by now was re-mounted or replaced since
  // the gates; from here on, the write confirms where it lands.
  if (const std::optional<FileIdentity> named = library::identify_file(*database);
      named && named != inspected_file->identity()) {
    return fail(std::string(kReplacedDatabaseMessage));
  }
  auto editing = open_database_for_editing(location->held_name(), environment.busy_budget);
  if (!editing) return std::move(editing).error();
  if (environment.editing_opened) environment.editing_opened(*editing);

  auto written = write_planned_playlist(std::move(editing).value(),
                                        {*database, *inspected_file, *location, root, *name, plan->added,
                                         backup ? std::optional(backup->destination) : std::nullopt}, environment);
  if (!written) return std::move(written).error();

  CreatePlaylistResult result;
  result.playlist_id = written->playlist_id;
  result.playlist_name = std::move(name).value();
  result.requested_count = preview->rows.size();
  // The write is done with the plan: its rows become the report's.
  result.added.reserve(plan->added.size());
  for (PlannedEntry& entry : plan->added) result.added.push_back(std::move(entry.line));
  ReportedRows reported =
      split_reported_rows(std::move(preview->rows), plan->marked_lines, std::move(plan->found_duplicates));
  result.not_added = std::move(reported.not_added);
  result.duplicates = std::move(reported.duplicates);
  // Only the report is left to write: the rows' tracks go, and their memory
  // goes back before the report's text takes its own, which it would not
  // reuse.
  for (auto* rows : {&result.added, &result.not_added, &result.duplicates}) {
    for (matching::PreviewLine& row : *rows) matching::drop_writer_fields(row);
  }
  platform::return_free_memory();
  result.added_count = result.added.size();
  result.not_added_count = result.not_added.size();
  result.duplicate_count = result.duplicates.size();
  result.backup = std::move(backup);
  result.integrity = std::move(written->integrity);
  return result;
}

}  // namespace vaskel::playlist

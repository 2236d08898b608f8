#include "playlist/create_playlist.hpp"

#include <filesystem>

#include "backup/folder_backup.hpp"
#include "common/fill.hpp"
#include "library/editing_verdict.hpp"
#include "library/locations.hpp"
#include "library/media_inspection.hpp"
#include "library/read_only.hpp"
#include "library/schema_version.hpp"
#include "matching/import_preview.hpp"
#include "playlist/creation_plan.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/playlist_name.hpp"
#include "playlist/protected_write.hpp"

namespace vaskel::playlist {

namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& warning : warnings) {
    if (!text.empty()) text += ' ';
    text += warning;
  }
  return text;
}

// Refuses a library that may not be edited, by the inspection's own
// verdict; the schema is named first, since that refusal says the most.
Result<void> check_editable(const library::MediaInspection& inspection) {
  if (!library::is_editable_schema_version(inspection.schema_version)) {
    // A program at work on the library (a database held past the busy
    // budget, a hot journal) leaves the schema unread or stale: the refusal
    // says that the library is in use, not that its schema is unknown.
    const std::vector<std::string> in_use = library::in_use_warnings(inspection.warnings);
    if (!in_use.empty()) return fail(joined(in_use));
    return fail(fill_in("Playlist editing is enabled only for the tested Engine schema 3.0.2. This media reports {}.",
                        inspection.schema_version.value_or("an unknown schema")));
  }
  if (inspection.editable) return {};
  if (inspection.warnings.empty()) return fail("The library did not pass the editing safety checks.");
  return fail(joined(inspection.warnings));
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

// The library is still where it was and no program holds its databases.
Result<void> check_library_idle(const fs::path& root) {
  const std::optional<fs::path> library_folder = library::resolve_library_root(root);
  if (!library_folder) return fail("The Engine library disappeared before editing.");
  const library::CompanionFiles companions =
      library::collect_companion_files(*library_folder / library::kDatabaseFolderName);
  if (!companions.active.empty()) {
    return fail("The database became active after backup. Close Engine DJ and try again.");
  }
  return {};
}

}  // namespace

Result<CreatePlaylistResult> create_playlist_from_txt(const WriterEnvironment& environment,
                                                      const CreatePlaylistRequest& request) {
  const fs::path root(request.root);

  // Gates: the library as it is now may be edited.
  auto inspection = library::inspect_engine_media(root, environment.busy_budget);
  if (!inspection) return std::move(inspection).error();
  if (auto editable = check_editable(*inspection); !editable) return std::move(editable).error();
  auto database = library::locate_library_database(root);
  if (!database) return std::move(database).error();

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
  if (auto idle = check_library_idle(root); !idle) return std::move(idle).error();
  auto name = validate_playlist_name(request.playlist_name);
  if (!name) return std::move(name).error();
  auto editing = open_database_for_editing(*database, environment.busy_budget);
  if (!editing) return std::move(editing).error();

  auto written = write_planned_playlist(std::move(editing).value(),
                                        {*database, root, *name, plan->added,
                                         backup ? std::optional(backup->destination) : std::nullopt}, environment);
  if (!written) return std::move(written).error();

  CreatePlaylistResult result;
  result.playlist_id = written->playlist_id;
  result.playlist_name = std::move(name).value();
  result.requested_count = preview->rows.size();
  // The write is done with the plan: its rows become the report's.
  result.added.reserve(plan->added.size());
  for (PlannedEntry& entry : plan->added) result.added.push_back(std::move(entry.line));
  result.not_added = collect_not_added_lines(preview->rows, plan->marked_lines);
  result.duplicates = std::move(plan->duplicates);
  result.added_count = result.added.size();
  result.not_added_count = result.not_added.size();
  result.duplicate_count = result.duplicates.size();
  result.backup = std::move(backup);
  result.integrity = std::move(written->integrity);
  return result;
}

}  // namespace vaskel::playlist

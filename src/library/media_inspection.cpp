#include "library/media_inspection.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/editing_verdict.hpp"
#include "library/integrity.hpp"
#include "library/locations.hpp"
#include "library/schema_deviation.hpp"
#include "library/schema_version.hpp"
#include "library/single_row.hpp"
#include "library/write_access.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoStructureMessage =
    "No Engine DJ Database2 structure found. Expected: {}/{} with at least one .db file.";
constexpr std::string_view kAllIntact = "ok";
constexpr std::string_view kIssuesFound = "issues found";
// The integrity of a database that could not be read as it is, and of a
// library with such a database, or one not checked, and no damage found
// elsewhere.
constexpr std::string_view kUnknown = "unknown";

constexpr std::string_view kTableCountSql =
    "SELECT COUNT(*) FROM sqlite_master\n"
    "    WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";

std::optional<std::string> first_refusal(const std::vector<DatabaseInfo>& databases) {
  const auto refused = std::find_if(databases.begin(), databases.end(),
                                    [](const DatabaseInfo& info) { return info.refusal.has_value(); });
  return refused == databases.end() ? std::nullopt : refused->refusal;
}

const DatabaseInfo* main_record(const std::vector<DatabaseInfo>& databases) {
  const auto found = std::find_if(databases.begin(), databases.end(), [](const DatabaseInfo& info) {
    return equals_ascii_case_insensitive(info.name, kMainDatabaseName);
  });
  return found == databases.end() ? nullptr : &*found;
}

// Whether `database` has a journal or log of its own among the active
// companion files: what that holds is not read, so the file alone is not
// the database (a log that a full drive kept from being merged leaves the
// file torn until it is).
bool has_active_side_file(const fs::path& database, const std::vector<std::string>& active) {
  const std::string text = path_text(database);
  return std::any_of(active.begin(), active.end(), [&](const std::string& companion) {
    return equals_ascii_case_insensitive(companion, text + "-wal") ||
           equals_ascii_case_insensitive(companion, text + "-journal");
  });
}

// The records of `paths`, in order. A database that another program held
// while it was read, whose own transaction files are active, or whose
// objects were refused, was not seen as it is: its integrity reads
// "unknown", never as damage, and its path is added to `unjudged`.
std::vector<DatabaseInfo> inspect_each(const std::vector<fs::path>& paths, const CompanionFiles& companions,
                                       const BusyBudget& budget, std::vector<fs::path>& unjudged) {
  std::vector<DatabaseInfo> records;
  records.reserve(paths.size());
  for (const fs::path& path : paths) {
    const std::uint64_t exhaustions_before = budget.exhaustions();
    DatabaseInfo info = inspect_database(path, budget);
    if (budget.exhaustions() > exhaustions_before || has_active_side_file(path, companions.active) ||
        info.refusal) {
      info.integrity = std::string(kUnknown);
      unjudged.push_back(path);
    }
    records.push_back(std::move(info));
  }
  return records;
}

// A database unjudged or not checked was not found damaged.
bool was_not_judged(const DatabaseInfo& info) { return info.integrity == kUnknown || info.integrity == kNotChecked; }

bool all_intact(const std::vector<DatabaseInfo>& databases) {
  return std::all_of(databases.begin(), databases.end(), [](const DatabaseInfo& info) {
    return was_not_judged(info) || is_intact_check_row(info.integrity);
  });
}

std::string_view integrity_summary(const std::vector<DatabaseInfo>& databases) {
  if (!all_intact(databases)) return kIssuesFound;
  const bool unknown = std::any_of(databases.begin(), databases.end(), was_not_judged);
  return unknown ? kUnknown : kAllIntact;
}

std::vector<std::string> unchecked_names(const std::vector<DatabaseInfo>& databases) {
  std::vector<std::string> names;
  for (const DatabaseInfo& info : databases) {
    if (info.integrity == kNotChecked) names.push_back(info.name);
  }
  return names;
}

// What `database` names when it is a symbolic link, as text; none when it
// is none.
std::optional<std::string> link_target(const fs::path& database) {
  std::error_code error;
  if (!fs::is_symlink(database, error)) return std::nullopt;
  const fs::path target = fs::read_symlink(database, error);
  return error ? std::string("a target that cannot be read") : "“" + path_text(target) + "”";
}

struct MainDatabaseReading {
  ConsistencyReading consistency;
  std::optional<std::string> schema_deviation;  // looked for on the editable schema only
  // Found inconsistent while another program was writing it: what was read
  // may be pages of two moments, and says nothing of the library.
  bool written_while_read = false;
};

// The consistency of the main database on a connection of its own, and on
// the editable schema whether its definitions are Engine DJ's. A main
// database that cannot be opened here (though its record was read a moment
// ago) leaves its links unchecked, so the library is not called consistent.
MainDatabaseReading read_main_database(const fs::path& main_database, bool editable_schema,
                                       const BusyBudget& budget) {
  auto connection = open_read_only(main_database, budget);
  if (!connection) return {ConsistencyReading{.consistent = false}, std::nullopt};
  MainDatabaseReading reading{read_playlist_diagnostics(*connection), std::nullopt};
  if (editable_schema) reading.schema_deviation = find_schema_deviation(*connection);
  reading.written_while_read = !reading.consistency.consistent && connection->written_by_another_program();
  return reading;
}

// Tables of the main database other than SQLite's own, on a fresh
// connection; 0 when they cannot be counted.
std::uint64_t count_tables(const fs::path& main_database, const BusyBudget& budget) {
  auto connection = open_read_only(main_database, budget);
  if (!connection) return 0;
  auto count = query_integer(*connection, kTableCountSql);
  return count && *count > 0 ? static_cast<std::uint64_t>(*count) : 0;
}

}  // namespace

void to_json(OrderedJson& json, const MediaInspection& inspection) {
  json = OrderedJson{
      {"root", inspection.root},
      {"libraryPath", inspection.library_path},
      {"databaseDirectory", inspection.database_directory},
      {"databasePath", inspection.database_path},
      {"mainDatabasePresent", inspection.main_database_present},
      {"editable", inspection.editable},
      {"databaseSize", inspection.database_size},
      {"userVersion", optional_json(inspection.user_version)},
      {"applicationId", optional_json(inspection.application_id)},
      {"schemaVersion", optional_json(inspection.schema_version)},
      {"integrity", inspection.integrity},
      {"tableCount", inspection.table_count},
      {"trackCount", optional_json(inspection.track_count)},
      {"playlistCount", optional_json(inspection.playlist_count)},
      {"playlistEntryCount", optional_json(inspection.playlist_entry_count)},
      {"playlistDiagnostics", optional_json(inspection.playlist_diagnostics)},
      {"databases", inspection.databases},
      {"companionFiles", inspection.companion_files},
      {"dormantCompanionFiles", inspection.dormant_companion_files},
      {"warnings", inspection.warnings},
  };
}

Result<MediaInspection> inspect_engine_media(const fs::path& root, const BusyBudget& budget) {
  const auto library = resolve_library_root(root);
  if (!library) return fail(fill_in(kNoStructureMessage, kLibraryFolderName, kDatabaseFolderName));

  const fs::path database_folder = *library / kDatabaseFolderName;
  const auto main_database = find_main_db(database_folder);

  MediaInspection inspection;
  inspection.root = path_text(root);
  inspection.library_path = path_text(*library);
  inspection.database_directory = path_text(database_folder);
  inspection.database_path =
      path_text(main_database ? *main_database : database_folder / kMainDatabaseName);
  inspection.main_database_present = main_database.has_value();

  // What was there before any database is opened.
  CompanionFiles companions = collect_companion_files(database_folder);
  const std::uint64_t exhaustions_before = budget.exhaustions();
  std::vector<fs::path> unjudged;
  inspection.databases = inspect_each(list_db_files(database_folder), companions, budget, unjudged);

  if (const DatabaseInfo* main = main_record(inspection.databases)) {
    inspection.database_size = main->size;
    inspection.user_version = main->user_version;
    inspection.application_id = main->application_id;
    inspection.schema_version = main->schema_version;
    inspection.track_count = main->track_count;
    inspection.playlist_count = main->playlist_count;
    inspection.playlist_entry_count = main->playlist_entry_count;
  }

  bool consistent = true;
  bool main_content_unknown = false;
  bool written_while_read = false;
  PlaylistAncestry ancestry;
  std::optional<std::string> schema_deviation;
  if (main_database) {
    main_content_unknown = std::find(unjudged.begin(), unjudged.end(), *main_database) != unjudged.end();
    const std::uint64_t exhaustions_before_links = budget.exhaustions();
    MainDatabaseReading reading =
        read_main_database(*main_database, is_editable_schema_version(inspection.schema_version), budget);
    main_content_unknown = main_content_unknown || budget.exhaustions() > exhaustions_before_links;
    // Content already unknown has its own warning.
    written_while_read = reading.written_while_read && !main_content_unknown;
    main_content_unknown = main_content_unknown || written_while_read;
    consistent = reading.consistency.consistent;
    ancestry = reading.consistency.ancestry;
    schema_deviation = std::move(reading.schema_deviation);
    inspection.playlist_diagnostics = std::move(reading.consistency.diagnostics);
    inspection.table_count = count_tables(*main_database, budget);
  }
  // Some statement found a database held and gave up waiting for it.
  const bool held = budget.exhaustions() > exhaustions_before;

  const VerdictFacts facts{
      .main_database_present = inspection.main_database_present,
      .main_database_link = main_database ? link_target(*main_database) : std::nullopt,
      .all_databases_intact = all_intact(inspection.databases),
      .unchecked_databases = unchecked_names(inspection.databases),
      .active_companion_files = !companions.active.empty(),
      .held_database = held,
      .main_content_unknown = main_content_unknown,
      .written_while_read = written_while_read,
      .consistent = consistent,
      .parent_cycle = ancestry.cycle,
      .nested_too_deep = ancestry.too_deep,
      .schema_version = inspection.schema_version,
      .refusal = first_refusal(inspection.databases),
      .schema_deviation = std::move(schema_deviation),
      .unwritable = why_unwritable(database_folder, main_database),
  };
  inspection.integrity = std::string(integrity_summary(inspection.databases));
  inspection.warnings = editing_warnings(facts);
  inspection.editable = is_editable(facts);
  inspection.companion_files = std::move(companions.active);
  inspection.dormant_companion_files = std::move(companions.dormant);
  return inspection;
}

}  // namespace vaskel::library

// How long the protected write of one playlist takes on a large real-schema
// library, beside the time budget its transaction runs under (which must
// stay far above a sound write), and how soon a tree that Engine DJ's own
// insert trigger would take minutes on is refused instead.
//
//   playlist_write_bench [ENTRIES]
//
// A library of 100,000 tracks (each local one with its file), 5,000
// playlists and 300,000 entries is made in a temporary folder (and removed
// after). Three times, a playlist of ENTRIES tracks (2,000 by default) is
// written through the whole protected write, once with the file proved
// unchanged since the gates (the tree is not read again under the lock)
// and once without: the checks inside the transaction, Engine DJ's triggers, the integrity check, the commit and the
// read-back. Each run is printed beside the sqlite3 shell's time, in the
// same run, for the write's integrity statement and for the ancestry view
// that Engine DJ's trigger reads. Then a chain of 100,000 nested playlists
// is planted, and the inspection's time to refuse editing is printed beside
// the shell's time for reading the parent links.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "library/locations.hpp"
#include "library/media_inspection.hpp"
#include "library/read_only.hpp"
#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/inspected_database_file.hpp"
#include "playlist/protected_write.hpp"
#include "support/bench_process.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPlannableTracksSql =
    "SELECT originDatabaseUuid, originTrackId, title, path FROM Track "
    "WHERE isAvailable = 1 AND streamingSource = '' ORDER BY id LIMIT ?1";

constexpr std::string_view kPlantDeepChainSql =
    "WITH RECURSIVE level(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM level WHERE n + 1 < 100000) "
    "INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId, lastEditTime, isExplicitlyExported) "
    "SELECT 1000000 + n, 'Level ' || n, CASE n WHEN 0 THEN (SELECT MIN(id) FROM Playlist WHERE parentListId <> 0) "
    "ELSE 999999 + n END, 1, 0, '', 1 FROM level";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The sqlite3 shell's time for one statement on `database`, read-only.
double shell_seconds(const fs::path& database, std::string_view sql) {
  const std::string command =
      "sqlite3 -readonly '" + database.string() + "' \"" + std::string(sql) + "\" > /dev/null";
  const auto started = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return seconds_since(started);
}

Result<std::vector<playlist::PlannedEntry>> plannable_tracks(const fs::path& database, std::int64_t count) {
  auto connection = library::open_read_only(database);
  if (!connection) return std::move(connection).error();
  auto statement = library::Statement::prepare(*connection, kPlannableTracksSql);
  if (!statement) return std::move(statement).error();
  if (auto bound = statement->bind(1, count); !bound) return std::move(bound).error();
  std::vector<playlist::PlannedEntry> entries;
  const library::TextsOwner texts = library::TextsOwner::made();
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) break;
    library::CatalogTrack track;
    track.database_uuid = texts->share(statement->text(0).value());
    track.origin_track_id = statement->integer(1).value();
    track.title = texts->keep(statement->text(2).value());
    track.path = texts->keep(statement->text(3).value());
    track.texts = texts;
    entries.push_back({std::move(track), {}});
  }
  return entries;
}

// As the command writes after its gates: with `proved_unchanged`, the
// file's header is taken before (where the gates' inspection would read
// the file) and the re-check of the tree under the lock is skipped on it;
// without, the tree is read again.
Result<void> write_playlist(const fs::path& root, const fs::path& database, const std::string& name,
                            const std::vector<playlist::PlannedEntry>& entries, bool proved_unchanged) {
  const auto before = playlist::look_at_file(database);
  if (!before) return fail("m.db is no regular file");
  auto inspected = playlist::InspectedDatabaseFile::identify(database, before->identity,
                                                         proved_unchanged ? before->header : std::nullopt);
  if (!inspected) return std::move(inspected).error();
  auto location = playlist::WriteLocation::open(database, *inspected);
  if (!location) return std::move(location).error();
  auto editing = playlist::open_database_for_editing(location->held_name());
  if (!editing) return std::move(editing).error();
  platform::SystemFileSystem files;
  platform::SystemWallClock clock;
  auto written = playlist::write_planned_playlist(std::move(editing).value(),
                                                  {database, *inspected, *location, root, name, entries, std::nullopt},
                                                  {{files, clock, "bench"}});
  if (!written) return std::move(written).error();
  return {};
}

Result<void> plant_deep_chain(const fs::path& database) {
  auto editing = playlist::open_database_for_editing(library::OpenedAs(database));
  if (!editing) return std::move(editing).error();
  // Engine DJ's own triggers would take hours over this insert.
  sqlite3_db_config(editing->handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  return library::execute(*editing, kPlantDeepChainSql);
}

int run(const fs::path& root, std::int64_t entry_count) {
  const fs::path database = root / library::kLibraryFolderName / library::kDatabaseFolderName /
                            library::kMainDatabaseName;
  auto entries = plannable_tracks(database, entry_count);
  if (!entries) {
    std::cerr << entries.error().message << '\n';
    return 1;
  }
  const double budget = std::chrono::duration<double>(playlist::kWriteBudget).count();
  for (int run = 1; run <= 3; ++run) {
    for (const bool proved_unchanged : {true, false}) {
      const auto started = Clock::now();
      auto written = write_playlist(root, database, "Bench " + std::to_string(run) + (proved_unchanged ? "" : "b"),
                                    *entries, proved_unchanged);
      const double elapsed = seconds_since(started);
      if (!written) {
        std::cerr << written.error().message << '\n';
        return 1;
      }
      std::printf("write of %zu entries, run %d, %s: %.3f s (budget %.0f s); sqlite3 shell: quick_check %.3f s, "
                  "ancestry view %.3f s, entry chain read %.3f s\n",
                  entries->size(), run, proved_unchanged ? "file proved unchanged" : "tree read again", elapsed,
                  budget, shell_seconds(database, "PRAGMA quick_check"),
                  shell_seconds(database, "SELECT COUNT(*) FROM PlaylistAllParent"),
                  shell_seconds(database, "SELECT id, listId, nextEntityId FROM PlaylistEntity ORDER BY listId, id"));
    }
  }

  if (auto planted = plant_deep_chain(database); !planted) {
    std::cerr << planted.error().message << '\n';
    return 1;
  }
  const auto started = Clock::now();
  auto inspection = library::inspect_engine_media(root);
  const double elapsed = seconds_since(started);
  if (!inspection) {
    std::cerr << inspection.error().message << '\n';
    return 1;
  }
  std::printf("inspection of a 100,000-deep tree: %.3f s (editable %s); sqlite3 shell: parent links %.3f s\n",
              elapsed, inspection->editable ? "true" : "false",
              shell_seconds(database, "SELECT id, parentListId FROM Playlist"));
  return inspection->editable ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::prepare_bench_process()) return 2;
  const std::int64_t entry_count = argc > 1 ? std::atoll(argv[1]) : 2000;
  std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const fs::path root = pattern;
  const auto started = Clock::now();
  auto library = bench::make_synthetic_library(root, bench::SyntheticLibrarySize{.track_files = true});
  if (!library) {
    std::cerr << library.error().message << '\n';
    fs::remove_all(root);
    return 1;
  }
  std::printf("generated %s in %.2f s (%.1f MB)\n", library->string().c_str(), seconds_since(started),
              static_cast<double>(fs::file_size(*library)) / 1e6);
  const int status = run(root, entry_count);
  fs::remove_all(root);
  return status;
}

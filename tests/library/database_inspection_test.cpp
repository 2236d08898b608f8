/*
 * Checks the summary made of one database file: its role, size, integrity, version numbers and row
 * counts. Each test builds a library on disk, brings a file into some state, and compares the
 * resulting values with the expected ones, often the whole struct at once. Damaged, locked, absent
 * and foreign files are all expected to give a summary too, with the problem told in the integrity
 * text and the values that could not be read left empty.
 */
#include "library/database_inspection.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "support/engine_library.hpp"
#include "support/folder_files.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::SqliteFile;

// Measured from the file itself, since the size depends on how SQLite lays out its pages and can't
// be written down as a constant.
std::uint64_t size_on_disk(const fs::path& path) { return fs::file_size(path); }

TEST(DatabaseRole, NamesTheTwoKnownFilesInAnyCase) {
  struct Case {
    std::string name;
    std::string_view role;
  };
  // The whole name has to match: m.db.old and stm.db both contain m.db and still count as
  // auxiliary, as does a name not known at all.
  const Case cases[] = {{"m.db", "Main library"},       {"M.DB", "Main library"},
                        {"hm.db", "Playback history"},  {"HM.DB", "Playback history"},
                        {"xm.db", "Engine auxiliary"},  {"m.db.old", "Engine auxiliary"},
                        {"stm.db", "Engine auxiliary"}, {"unknown.db", "Engine auxiliary"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(database_role(c.name), c.role);
  }
}

// Two playlists and one entry, as B stays empty, so the three counts can't all be mixed up
// unnoticed. The history count is none and not 0, which is kept for a history table without rows.
TEST(DatabaseInspection, DescribesASoundMainDatabaseOfTheRealSchema) {
  EngineLibrary library(EngineSchema::V3_0_2);
  const auto track = library.add_track({.title = "One"});
  library.add_entries(library.add_playlist("A"), {track});
  library.add_playlist("B");
  library.close();
  const fs::path path = library.main_database();
  EXPECT_EQ(inspect_database(path), (DatabaseInfo{
                                        .name = "m.db",
                                        .path = path.string(),
                                        .role = "Main library",
                                        .size = size_on_disk(path),
                                        .integrity = "ok",
                                        .user_version = 0,
                                        .application_id = 0,
                                        .schema_version = "3.0.2",
                                        .track_count = 1,
                                        .playlist_count = 2,
                                        .playlist_entry_count = 1,
                                        .history_count = std::nullopt,
                                    }));
}

// Each case changes one thing in a fresh minimal library and states the full result. In the
// counts, none means that there was nothing to count from, while 0 means that the table was there
// and empty: a zero-length file passes the integrity check with no counts at all, but a library
// that only lost its Information table still counts 0 tracks, playlists and entries.
TEST(DatabaseInspection, TurnsEveryProblemOfAFileIntoValues) {
  struct Case {
    std::string name;
    std::string file;  // in the database folder
    std::function<void(EngineLibrary&, const fs::path&)> prepare;
    std::string integrity;
    std::optional<std::int64_t> version_numbers;  // user_version = application_id, when readable
    std::optional<std::string> schema;
    std::optional<std::int64_t> tracks, playlists, entries, history;
  };
  const Case cases[] = {
      {"a text file named m.db", "m.db",
       [](EngineLibrary&, const fs::path& p) { std::ofstream(p) << "not a database\n"; },
       "Integrity check failed: file is not a database", std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a zero-length m.db opens as an empty database", "m.db",
       [](EngineLibrary&, const fs::path& p) { std::ofstream{p}; }, "ok", 0, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"no Information table", "m.db",
       [](EngineLibrary& l, const fs::path&) { l.db().exec("DROP TABLE Information"); }, "ok", 0,
       std::nullopt, 0, 0, 0, std::nullopt},
      {"text in the version columns", "m.db",
       [](EngineLibrary& l, const fs::path&) {
         // Only the schema version is lost to this; the integrity and the counts are still
         // expected as usual.
         l.db().exec("UPDATE Information SET schemaVersionMajor = '3', schemaVersionMinor = '0'");
       },
       "ok", 0, std::nullopt, 0, 0, 0, std::nullopt},
      {"an empty Information table", "m.db",
       [](EngineLibrary& l, const fs::path&) { l.db().exec("DELETE FROM Information"); }, "ok", 0,
       std::nullopt, 0, 0, 0, std::nullopt},
      {"a history database with entries", "HM.DB",
       [](EngineLibrary& l, const fs::path&) { l.add_history_database("HM.DB", 3); }, "ok", 0,
       "3.0.2", std::nullopt, std::nullopt, std::nullopt, 3},
      {"an empty Historylist", "hm.db",
       [](EngineLibrary& l, const fs::path&) { l.add_history_database("hm.db", 0); }, "ok", 0,
       "3.0.2", std::nullopt, std::nullopt, std::nullopt, 0},
      {"pragmas reported as stored", "m.db",
       [](EngineLibrary& l, const fs::path&) {
         l.db().exec("PRAGMA user_version = 42; PRAGMA application_id = 42;");
       },
       "ok", 42, "3.0.2", 0, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLibrary library(EngineSchema::Minimal);
    const fs::path path = library.database_file(c.file);
    // Closed before the file is prepared, as a case may overwrite it whole, and again afterwards,
    // as a case may go through the library's own connection. The inspection then meets no
    // connection left open by the setup.
    library.close();
    c.prepare(library, path);
    library.close();
    // Built after the preparation, so the size is that of the file as the inspection finds it.
    const DatabaseInfo expected{
        .name = c.file,
        .path = path.string(),
        .role = std::string(database_role(c.file)),
        .size = size_on_disk(path),
        .integrity = c.integrity,
        .user_version = c.version_numbers,
        .application_id = c.version_numbers,
        .schema_version = c.schema,
        .track_count = c.tracks,
        .playlist_count = c.playlists,
        .playlist_entry_count = c.entries,
        .history_count = c.history,
    };
    EXPECT_EQ(inspect_database(path), expected);
  }
}

TEST(DatabaseInspection, AVanishedFileHasNoSizeAndNamesTheOpenError) {
  EngineLibrary library(EngineSchema::Minimal);
  const fs::path path = library.database_file("gone.db");
  // The fields not named here keep their defaults, so the comparison also demands that no version
  // and no count is reported for a file that never opened.
  EXPECT_EQ(inspect_database(path),
            (DatabaseInfo{.name = "gone.db",
                          .path = path.string(),
                          .role = "Engine auxiliary",
                          .size = 0,
                          .integrity = "Cannot open gone.db in read-only mode: unable to open "
                                       "database file: " + path.string()}));
  // Inspecting must not create the database it was asked about, as SQLite would when opening with
  // leave to create.
  EXPECT_FALSE(fs::exists(path));
  // The root path has no last component to take a name from, so the fallback name is given.
  EXPECT_EQ(inspect_database("/").name, "unknown.db");
}

TEST(DatabaseInspection, ReportsTheFirstRowOfAFailingQuickCheck) {
  EngineLibrary library(EngineSchema::V3_0_2);
  library.add_track({.title = "One"});
  library.add_track({.title = "Two"});
  library.close();
  // The damage is to an index of the track table and not to the table, so the check fails while
  // the schema version and both tracks can still be read.
  testing::overstate_cell_count(library.main_database(), "index_Track_title");
  // Asked of SQLite and not spelled out, since the wording names pages of this very file.
  const std::string report =
      SqliteFile(library.main_database()).text("PRAGMA quick_check").value_or("");
  // Makes sure that the damage was noticed: an "ok", or the empty text standing for no answer,
  // would stop the test here before it compares anything.
  ASSERT_TRUE(report.starts_with("*** in database main ***"));

  const DatabaseInfo info = inspect_database(library.main_database());
  EXPECT_EQ(info.integrity, report);
  EXPECT_EQ(info.schema_version, "3.0.2");
  EXPECT_EQ(info.track_count, 2);
}

TEST(DatabaseInspection, ALockedDatabaseShowsTheBusyErrorAfterTheTimeout) {
  EngineLibrary library(EngineSchema::Minimal);
  // An exclusive transaction keeps readers out as well as writers, so every query of the
  // inspection runs into the lock, not just the integrity check.
  library.db().exec("BEGIN EXCLUSIVE; INSERT INTO Playlist (title) VALUES ('held');");
  // The short timeout is passed in so that the wait for a lock that won't be released stays brief.
  const DatabaseInfo info = inspect_database(library.main_database(), 50ms);
  // Released before the expectations, which need only the values already gathered.
  library.db().exec("ROLLBACK;");
  EXPECT_EQ(info.integrity, "Integrity check failed: database is locked");
  EXPECT_EQ(info.schema_version, std::nullopt);
  EXPECT_EQ(info.track_count, std::nullopt);
}

TEST(DatabaseInspection, InspectsEveryPathInOrder) {
  EngineLibrary library(EngineSchema::Minimal);
  library.add_history_database();
  library.close();
  // The last path names no file. It must still get its own entry, so that results can be matched
  // to paths by position.
  const std::vector<fs::path> paths = {library.database_file("hm.db"), library.main_database(),
                                       library.database_file("none.db")};
  const auto infos = inspect_databases(paths);
  // Checked with an assertion because the lines below index into the result.
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].role, "Playback history");
  EXPECT_EQ(infos[1].role, "Main library");
  EXPECT_EQ(infos[2].name, "none.db");
}

}  // namespace
}  // namespace vaskel::library

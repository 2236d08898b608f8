// The inspection beside what a library should not hold: special files
// where SQLite keeps its transaction files, another program's lock, a torn
// file with its log, a view for a table, playlists that are their own
// ancestors; and the answer's form when no library is found.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "library/editing_verdict.hpp"
#include "library/media_inspection.hpp"
#include "library/media_inspection_expected.hpp"
#include "support/engine_library.hpp"
#include "support/fifo_readers.hpp"
#include "support/fixture_files.hpp"
#include "support/folder_files.hpp"
#include "support/forked_child.hpp"
#include "support/test_host.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::TestHost;

// Where SQLite keeps a transaction file, something that is no regular file:
// active, and never opened (a FIFO would hold the inspection for good).
TEST(MediaInspection, ASpecialFileBesideTheDatabasesIsActiveAndNeverOpened) {
  const struct {
    const char* name;
    std::string companion;
    std::function<void(const fs::path&)> plant;
    bool fifo;
  } cases[] = {
      {"a FIFO as the journal", "m.db-journal", testing::make_fifo, true},
      {"a FIFO as the log", "m.db-wal", testing::make_fifo, true},
      {"a folder as the journal", "m.db-journal", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"a device as the index", "m.db-shm", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLibrary library(EngineSchema::V3_0_2);
    MediaInspection expected = sound_library(library, "3.0.2", 9);
    const fs::path companion = library.database_file(c.companion);
    c.plant(companion);
    expected.companion_files = {companion.string()};
    expected.warnings = {text(kTransactionFilesWarning)};
    if (c.companion != "m.db-shm") {  // a journal or log of m.db's own: m.db is read without it
      expected.databases[1].integrity = "unknown";
      expected.integrity = "unknown";
    }
    testing::RecordedAnswer answer;
    const auto inspect = [&] { answer = inspect_through_the_command(library.root()); };
    if (c.fifo) {
      EXPECT_EQ(testing::count_fifo_readers(companion, inspect), 0);
    } else {
      inspect();
    }
    ASSERT_TRUE(answer.resolved) << answer.json;
    EXPECT_EQ(nlohmann::ordered_json::parse(answer.json), OrderedJson(expected));
  }
}

// Another program holds m.db: the inspection waits once, out of the
// command's budget, and says the database is held.
TEST(MediaInspection, ADatabaseHeldByAnotherProgramIsReportedAfterOneWait) {
  EngineLibrary library(EngineSchema::Minimal);
  fill_sound(library);
  library.close();
  testing::SqliteFile other(library.main_database());
  other.exec("BEGIN EXCLUSIVE");
  std::size_t waits = 0;
  const BusyBudget budget(5000ms, [&](std::chrono::nanoseconds time) {
    ++waits;
    return time;
  });
  const auto inspection = inspect_engine_media(library.root(), budget);
  other.exec("ROLLBACK");
  ASSERT_TRUE(inspection.ok());
  EXPECT_FALSE(inspection->editable);
  ASSERT_EQ(inspection->databases.size(), 1u);
  // What the lock kept from being read is not known, and not called damage.
  EXPECT_EQ(inspection->databases[0].integrity, "unknown");
  EXPECT_EQ(inspection->integrity, "unknown");
  EXPECT_EQ(inspection->warnings, std::vector<std::string>{text(kHeldDatabaseWarning)});
  // One wait in all, though every statement of the inspection met the lock.
  EXPECT_EQ(budget.spent(), 5000ms);
  EXPECT_GT(budget.exhaustions(), 5u);
  EXPECT_LT(waits, 200u);
}

// The pages that a log holds, overwritten in the database file with what
// no page holds: the file alone is torn, as a checkpoint that a full drive
// stopped part-way leaves it, while the file read with its log is sound.
void tear_pages_held_by_the_log(const fs::path& database) {
  const std::string log = testing::read_file_bytes(fs::path(database.string() + "-wal"));
  const auto big_endian = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(log.at(at + i));
    return value;
  };
  const std::uint32_t page_size = big_endian(8);
  std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
  for (std::size_t frame = 32; frame + 24 + page_size <= log.size(); frame += 24 + page_size) {
    const std::uint32_t page = big_endian(frame);
    if (page < 2) continue;  // the header page stays: the file is still a database
    file.seekp(static_cast<std::streamoff>(page - 1) * page_size);
    file << std::string(page_size, '\xA5');
  }
}

// A WAL library whose log holds a committed playlist that was never merged
// into the torn file: the library is not called damaged, its unmerged
// transaction files withhold editing, and nothing on the media changes.
TEST(MediaInspection, ATornFileWithItsUnmergedLogIsNotCalledDamaged) {
  EngineLibrary library(EngineSchema::V3_0_2);
  fill_sound(library);
  library.leave_wal_behind("INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, "
                           "lastEditTime, isExplicitlyExported) VALUES ('Logged', 0, 1, 0, '2024', 1)");
  tear_pages_held_by_the_log(library.main_database());
  const auto answer = inspect_through_the_command(library.root());
  ASSERT_TRUE(answer.resolved) << answer.json;
  const auto json = nlohmann::ordered_json::parse(answer.json);
  EXPECT_EQ(json["editable"], false);
  EXPECT_EQ(json["integrity"], "unknown");
  EXPECT_EQ(json["databases"][0]["integrity"], "unknown");
  EXPECT_EQ(json["warnings"], nlohmann::ordered_json::array({text(kTransactionFilesWarning)}));
}

// A view where a table of the library should be, one that never ends: the
// inspection ends and withholds editing with the one reason, the view, as
// for a database it could not read: no damage, inconsistency or schema is
// reported of what it did not read.
TEST(MediaInspection, AViewInPlaceOfATableIsRefusedWithoutRunningIt) {
  for (const std::string table : {"Track", "Information", "PerformanceData", "Playlist", "PlaylistEntity"}) {
    SCOPED_TRACE(table);
    EngineLibrary library(EngineSchema::V3_0_2);
    fill_sound(library);
    library.db().exec("PRAGMA legacy_alter_table=ON; ALTER TABLE " + table + " RENAME TO T0; CREATE VIEW " +
                      table + " AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) "
                              "SELECT T0.* FROM T0, r;");
    library.close();
    const auto answer = testing::run_bounded([&] {
      auto inspection = inspect_engine_media(library.root());
      if (!inspection) return inspection.error().message;
      std::string found = inspection->editable ? "editable" : "not editable";
      found += ", " + inspection->integrity;
      for (const DatabaseInfo& info : inspection->databases) found += ", " + info.integrity;
      for (const std::string& warning : inspection->warnings) found += "\n" + warning;
      return found;
    });
    ASSERT_TRUE(answer.has_value()) << "the inspection did not end";
    EXPECT_EQ(*answer, "not editable, unknown, unknown\nCannot open m.db in read-only mode: " + table +
                           " is a view where an Engine DJ library has a table.");
  }
}

// Engine DJ's insert trigger follows every playlist's parents up to the
// top level: never ending on a cycle, for minutes on a very deep chain. Such
// a tree fails closed, with a warning naming what is wrong, while the
// chains of each parent are sound and nothing else is amiss.
TEST(MediaInspection, WithholdsEditingFromParentCyclesAndNestingTooDeep) {
  const std::string inconsistent = text(kInconsistencyWarning);
  const std::string cycle = std::string("A playlist is its own ancestor: its parent playlists form a cycle.");
  const std::string deep = "Playlists are nested more than 64 levels deep.";
  const struct {
    const char* name;
    std::function<void(EngineLibrary&)> plant;
    std::vector<std::string> warnings;
    // The minimal subset has none of Engine DJ's indexes, without which
    // the empty-playlist count over so many playlists takes hours.
    bool real_schema_only = false;
  } cases[] = {
      {"a playlist that is its own parent",
       [](EngineLibrary& l) { l.make_own_parent(l.add_playlist("Child", l.add_playlist("Top"))); },
       {inconsistent, cycle}},
      {"two playlists naming each other as parent",
       [](EngineLibrary& l) {
         l.add_playlist("Top");
         l.add_parent_loop();
       },
       {inconsistent, cycle}},
      {"a chain one level deeper than the bound",
       [](EngineLibrary& l) { l.add_playlist_chain(l.add_playlist("Top"), 64); }, {inconsistent, deep}},
      {"a chain 100,000 deep", [](EngineLibrary& l) { l.add_playlist_chain(0, 100'000); }, {inconsistent, deep},
       true},
      {"a chain as deep as the bound allows", [](EngineLibrary& l) { l.add_playlist_chain(l.add_playlist("Top"), 63); },
       {}},
  };
  for (const EngineSchema schema : {EngineSchema::V3_0_2, EngineSchema::Minimal}) {
    for (const auto& c : cases) {
      if (c.real_schema_only && schema == EngineSchema::Minimal) continue;
      SCOPED_TRACE(std::string(c.name) + (schema == EngineSchema::Minimal ? ", minimal subset" : ", 3.0.2"));
      EngineLibrary library(schema);
      c.plant(library);
      library.close();
      const auto answer = inspect_through_the_command(library.root());
      ASSERT_TRUE(answer.resolved) << answer.json;
      const auto json = nlohmann::ordered_json::parse(answer.json);
      std::vector<std::string> warnings = c.warnings;
      if (schema == EngineSchema::Minimal) warnings.push_back(text(testing::kMinimalSubsetWarning));
      EXPECT_EQ(json["warnings"].get<std::vector<std::string>>(), warnings);
      EXPECT_EQ(json["editable"], warnings.empty());
      EXPECT_EQ(json["playlistDiagnostics"]["playlistChainIssueCount"], 0);
      EXPECT_EQ(json["playlistDiagnostics"]["orphanParentCount"], 0);
    }
  }
}

TEST(MediaInspection, WritesFieldsInOrderWithNullsInPlace) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  fs::remove(library.main_database());
  library.write_file("Engine Library/Database2/x.db", "");
  TestHost host;
  const auto answer = host.invoke("inspect_engine_media", {{"root", library.root().string()}});
  ASSERT_TRUE(answer.resolved);
  const std::string root = library.root().string();
  const std::string folder = root + "/Engine Library/Database2";
  EXPECT_EQ(answer.json,
            "{\"root\":\"" + root + "\",\"libraryPath\":\"" + root +
                "/Engine Library\",\"databaseDirectory\":\"" + folder + "\",\"databasePath\":\"" +
                folder +
                "/m.db\",\"mainDatabasePresent\":false,\"editable\":false,\"databaseSize\":0,"
                "\"userVersion\":null,\"applicationId\":null,\"schemaVersion\":null,"
                "\"integrity\":\"ok\",\"tableCount\":0,\"trackCount\":null,\"playlistCount\":null,"
                "\"playlistEntryCount\":null,\"playlistDiagnostics\":null,\"databases\":[{\"name\":"
                "\"x.db\",\"path\":\"" + folder + "/x.db\",\"role\":\"Engine auxiliary\",\"size\":0,"
                "\"integrity\":\"ok\",\"userVersion\":0,\"applicationId\":0,\"schemaVersion\":null,"
                "\"trackCount\":null,\"playlistCount\":null,\"playlistEntryCount\":null,"
                "\"historyCount\":null}],\"companionFiles\":[],\"dormantCompanionFiles\":[],"
                "\"warnings\":[\"Main library database m.db is missing. Tracks and playlists cannot "
                "be read or edited from this selection.\"]}");
}

TEST(MediaInspection, FailsOnlyWhenNoLibraryIsFound) {
  testing::TempDir temp;
  fs::create_directories(temp.path() / "Engine Library" / "Database2");
  std::ofstream(temp.path() / "Engine Library" / "Database2" / "notes.txt") << "x";
  const std::string refusal =
      "\"No Engine DJ Database2 structure found. Expected: Engine Library/Database2 with at least "
      "one .db file.\"";
  const auto no_database = inspect_through_the_command(temp.path());
  EXPECT_FALSE(no_database.resolved);
  EXPECT_EQ(no_database.json, refusal);
  TestHost host;
  const auto missing = host.invoke("inspect_engine_media", {{"root", (temp.path() / "missing").string()}});
  EXPECT_FALSE(missing.resolved);
  EXPECT_EQ(missing.json, refusal);
  EXPECT_EQ(host.invoke("inspect_engine_media", {{"root", 5}}).json,
            "\"invalid args `root` for command `inspect_engine_media`: invalid type: integer "
            "`5`, expected a string\"");
}

}  // namespace
}  // namespace vaskel::library

// The inspection as the page calls it: through the command table, answered
// as JSON, on libraries made by the test. Every case also shows that the
// inspection left the media exactly as it found it.
#include "library/media_inspection.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/fill.hpp"
#include "library/editing_verdict.hpp"
#include "support/engine_library.hpp"
#include "support/forked_child.hpp"
#include "support/fifo_readers.hpp"
#include "support/folder_files.hpp"
#include "support/fixture_files.hpp"
#include "support/test_host.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::TestHost;

constexpr std::string_view kEditedAt = "2024-05-01 12:00:00";  // the fixture's lastEditTime

std::string text(std::string_view view) { return std::string(view); }

// The record of one database file, its size read from disk.
DatabaseInfo record(const fs::path& path, std::string integrity, std::optional<std::string> schema,
                    std::optional<std::int64_t> tracks, std::optional<std::int64_t> playlists,
                    std::optional<std::int64_t> entries, std::optional<std::int64_t> history,
                    std::optional<std::int64_t> versions = 0) {
  const std::string name = path.filename().string();
  return {.name = name,
          .path = path.string(),
          .role = text(database_role(name)),
          .size = fs::file_size(path),
          .integrity = std::move(integrity),
          .user_version = versions,
          .application_id = versions,
          .schema_version = std::move(schema),
          .track_count = tracks,
          .playlist_count = playlists,
          .playlist_entry_count = entries,
          .history_count = history};
}

// The parts every inspection of `library` shares; the main record's facts
// are copied in by with_main().
MediaInspection inspection_of(const EngineLibrary& library) {
  return {.root = library.root().string(),
          .library_path = library.library_folder().string(),
          .database_directory = library.database_folder().string(),
          .database_path = library.main_database().string(),
          .main_database_present = true,
          .integrity = "ok"};
}

void with_main(MediaInspection& inspection, const DatabaseInfo& main) {
  inspection.database_size = main.size;
  inspection.user_version = main.user_version;
  inspection.application_id = main.application_id;
  inspection.schema_version = main.schema_version;
  inspection.track_count = main.track_count;
  inspection.playlist_count = main.playlist_count;
  inspection.playlist_entry_count = main.playlist_entry_count;
}

PlaylistSummary summary(std::int64_t id, std::string title, std::int64_t parent, std::int64_t entries,
                        std::int64_t children) {
  return {.id = id,
          .title = std::move(title),
          .parent_list_id = parent,
          .entry_count = entries,
          .child_count = children,
          .last_edit_time = text(kEditedAt),
          .is_persisted = true,
          .is_explicitly_exported = true};
}

// Three tracks; top-level playlists A (tracks 1, 2; child C holding track
// 3) and B (empty).
struct SoundContent {
  std::int64_t a = 0, b = 0, c = 0;
  std::vector<std::int64_t> entries_of_a, entries_of_c;
};

SoundContent fill_sound(EngineLibrary& library) {
  SoundContent content;
  const auto one = library.add_track({.title = "One", .artist = "X", .path = "Music/1.mp3"});
  const auto two = library.add_track({.title = "Two", .artist = "Y", .path = "Music/2.mp3"});
  const auto three = library.add_track({.title = "Three", .path = "Music/3.mp3"});
  content.a = library.add_playlist("A");
  content.b = library.add_playlist("B");
  content.c = library.add_playlist("C", content.a);
  content.entries_of_a = library.add_entries(content.a, {one, two});
  content.entries_of_c = library.add_entries(content.c, {three});
  return content;
}

PlaylistDiagnostics sound_diagnostics(const SoundContent& c) {
  return {.root_playlist_count = 2,
          .empty_playlist_count = 1,
          .linked_track_entry_count = 3,
          .recent_playlists = {summary(c.c, "C", c.a, 1, 0), summary(c.b, "B", 0, 0, 0),
                               summary(c.a, "A", 0, 2, 1)}};
}

// One case: builds its library (closed afterwards) and says what the
// inspection must answer.
struct Case {
  std::string name;
  EngineSchema schema;
  std::function<MediaInspection(EngineLibrary&)> build;
};

// A sound library on `schema` with a playback history beside it.
MediaInspection sound_library(EngineLibrary& library, std::string schema_version,
                              std::uint64_t tables) {
  const SoundContent content = fill_sound(library);
  const fs::path history = library.add_history_database("hm.db", 2);
  library.close();
  MediaInspection expected = inspection_of(library);
  expected.databases = {record(history, "ok", "3.0.2", std::nullopt, std::nullopt, std::nullopt, 2),
                        record(library.main_database(), "ok", schema_version, 3, 3, 3, std::nullopt)};
  with_main(expected, expected.databases[1]);
  expected.table_count = tables;
  expected.playlist_diagnostics = sound_diagnostics(content);
  return expected;
}

const Case kCases[] = {
    {"a sound library of the real 3.0.2 schema", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       expected.editable = true;
       return expected;
     }},
    {"a sound library of the minimal subset is read, not edited", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 5);
       expected.warnings = {text(testing::kMinimalSubsetWarning)};
       return expected;
     }},
    {"schema 3.0.1 is refused for editing but fully described", EngineSchema::V3_0_1,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.1", 9);
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"schema 2.21.2, PerformanceData a view over Track, is refused for editing but fully described",
     EngineSchema::V2_21_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "2.21.2", 8);
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"an active transaction file withholds editing, a dormant one does not", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       library.write_file("Engine Library/Database2/M.DB-WAL", std::string(32, 'w'));
       library.write_file("Engine Library/Database2/m.db-shm", "");
       expected.companion_files = {library.database_file("M.DB-WAL").string()};
       expected.dormant_companion_files = {library.database_file("m.db-shm").string()};
       // The file is read without its log: its integrity is not known.
       expected.databases[1].integrity = "unknown";
       expected.integrity = "unknown";
       expected.warnings = {text(kTransactionFilesWarning)};
       return expected;
     }},
    {"a history database that fails its quick check", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       testing::overstate_cell_count(library.database_file("hm.db"), "Historylist");
       const std::string report = testing::SqliteFile(library.database_file("hm.db"))
                                      .text("PRAGMA quick_check")
                                      .value_or("");
       EXPECT_TRUE(report.starts_with("*** in database main ***")) << report;
       expected.databases[0].integrity = report;
       expected.databases[0].history_count = 9;  // the damaged page claims seven more rows
       expected.integrity = "issues found";
       expected.warnings = {text(kIntegrityWarning)};
       return expected;
     }},
    {"broken playlist chains: two tails, a cycle, a link to another parent", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       const auto d = library.add_playlist("D", content.a);
       const auto e = library.add_playlist("E", content.b);
       testing::SqliteFile& db = library.db();
       db.run("UPDATE Playlist SET nextListId = 0 WHERE id = ?", {content.a});   // A and B both tails
       db.run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {content.c, d});  // C -> D -> C
       db.run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {content.a, e});  // E -> A, a top-level
       library.close();
       MediaInspection expected = inspection_of(library);
       expected.databases = {record(library.main_database(), "ok", "3.0.2", 3, 5, 3, std::nullopt)};
       with_main(expected, expected.databases[0]);
       expected.table_count = 5;
       PlaylistDiagnostics diagnostics = sound_diagnostics(content);
       diagnostics.empty_playlist_count = 2;  // D and E
       diagnostics.orphan_next_playlist_count = 1;
       diagnostics.playlist_chain_issue_count = 3;
       diagnostics.recent_playlists = {summary(e, "E", content.b, 0, 0), summary(d, "D", content.a, 0, 0),
                                       summary(content.c, "C", content.a, 1, 0),
                                       summary(content.b, "B", 0, 0, 1),
                                       summary(content.a, "A", 0, 2, 2)};
       expected.playlist_diagnostics = diagnostics;
       expected.warnings = {text(kInconsistencyWarning), text(testing::kMinimalSubsetWarning)};
       return expected;
     }},
    {"an entry linking into another playlist", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       library.db().run("UPDATE PlaylistEntity SET nextEntityId = ? WHERE id = ?",
                        {content.entries_of_c[0], content.entries_of_a[1]});
       library.close();
       MediaInspection expected = inspection_of(library);
       expected.databases = {record(library.main_database(), "ok", "3.0.2", 3, 3, 3, std::nullopt)};
       with_main(expected, expected.databases[0]);
       expected.table_count = 9;
       PlaylistDiagnostics diagnostics = sound_diagnostics(content);
       diagnostics.orphan_next_entry_count = 1;
       diagnostics.entry_chain_issue_count = 1;
       expected.playlist_diagnostics = diagnostics;
       expected.warnings = {text(kInconsistencyWarning)};
       return expected;
     }},
    {"no m.db beside the history database", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const fs::path history = library.add_history_database("hm.db", 1);
       library.close();
       fs::remove(library.main_database());
       MediaInspection expected = inspection_of(library);
       expected.main_database_present = false;
       expected.databases = {record(history, "ok", "3.0.2", std::nullopt, std::nullopt, std::nullopt, 1)};
       expected.warnings = {text(kMissingMainDatabaseWarning)};
       return expected;
     }},
    {"no m.db, and another database that is no database", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       library.close();
       fs::remove(library.main_database());
       const fs::path other = library.write_file("Engine Library/Database2/other.db", "notes");
       MediaInspection expected = inspection_of(library);
       expected.main_database_present = false;
       expected.databases = {record(other, "Integrity check failed: file is not a database",
                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt)};
       expected.integrity = "issues found";
       expected.warnings = {text(kMissingMainDatabaseWarning), text(kIntegrityWarning)};
       return expected;
     }},
};

// A library whose only database is `m.db`, described by `main`.
MediaInspection main_only(const EngineLibrary& library, DatabaseInfo main) {
  MediaInspection expected = inspection_of(library);
  expected.databases = {std::move(main)};
  with_main(expected, expected.databases[0]);
  return expected;
}

// Damaged or odd input: each gives values and warnings, never a crash or
// a failed command.
const Case kDamagedCases[] = {
    // Refused without being read: its integrity is unknown and its reason
    // the one warning, while the main database is judged as it is.
    {"a history database whose Track is a view", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       const fs::path history = library.add_history_database("hm.db", 1);
       testing::SqliteFile(history).exec("CREATE VIEW Track AS SELECT 1 AS id");
       library.close();
       MediaInspection expected = inspection_of(library);
       const std::string refusal =
           "Cannot open hm.db in read-only mode: Track is a view where an Engine DJ library has a table.";
       DatabaseInfo refused = record(history, "unknown", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt);
       refused.refusal = refusal;
       expected.databases = {refused, record(library.main_database(), "ok", "3.0.2", 3, 3, 3, std::nullopt)};
       with_main(expected, expected.databases[1]);
       expected.table_count = 9;
       expected.playlist_diagnostics = sound_diagnostics(content);
       expected.integrity = "unknown";
       expected.warnings = {refusal};
       return expected;
     }},
    {"a zero-length m.db", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       library.close();
       std::ofstream{library.main_database()};
       MediaInspection expected = main_only(
           library, record(library.main_database(), "ok", std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt));
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"a text file named m.db", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       library.close();
       std::ofstream(library.main_database()) << "Artist - Title\n";
       MediaInspection expected =
           main_only(library, record(library.main_database(),
                                     "Integrity check failed: file is not a database", std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt));
       expected.integrity = "issues found";
       // The consistency statements could not run either.
       expected.warnings = {text(kIntegrityWarning), text(kInconsistencyWarning), text(kSchemaWarning)};
       return expected;
     }},
    {"a truncated database", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       fill_sound(library);
       library.close();
       fs::resize_file(library.main_database(), 3 * 4096);
       MediaInspection expected = main_only(
           library, record(library.main_database(), "Integrity check failed: database disk image is malformed",
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt));
       expected.integrity = "issues found";
       expected.warnings = {text(kIntegrityWarning), text(kInconsistencyWarning), text(kSchemaWarning)};
       return expected;
     }},
    {"text in the version columns of Information", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       library.db().exec("UPDATE Information SET schemaVersionMajor = '3', schemaVersionPatch = 'two'");
       library.close();
       MediaInspection expected = main_only(
           library, record(library.main_database(), "ok", std::nullopt, 3, 3, 3, std::nullopt));
       expected.table_count = 5;
       expected.playlist_diagnostics = sound_diagnostics(content);
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"Track rows with unexpected storage classes and a shared origin pair", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       testing::SqliteFile& db = library.db();
       // Track 1's origin id as text no longer meets its entry's integer.
       db.exec("UPDATE Track SET originTrackId = CAST(originTrackId AS TEXT), title = X'00' WHERE id = 1");
       db.exec("UPDATE Track SET isAvailable = 'yes', length = 1.5, artist = 7 WHERE id = 2");
       // Two more rows claim track 3's origin: its one entry joins three times.
       db.exec("INSERT INTO Track (originDatabaseUuid, originTrackId, title) "
               "SELECT originDatabaseUuid, originTrackId, 'copy' FROM Track WHERE id = 3");
       db.exec("INSERT INTO Track (originDatabaseUuid, originTrackId, title) "
               "SELECT originDatabaseUuid, originTrackId, 'copy' FROM Track WHERE id = 3");
       library.close();
       MediaInspection expected = main_only(
           library, record(library.main_database(), "ok", "3.0.2", 5, 3, 3, std::nullopt));
       expected.table_count = 5;
       PlaylistDiagnostics diagnostics = sound_diagnostics(content);
       diagnostics.linked_track_entry_count = 4;
       diagnostics.unresolved_track_entry_count = -1;
       expected.playlist_diagnostics = diagnostics;
       // Unresolved entries are reported, not refused: only the subset's
       // own tables withhold editing.
       expected.warnings = {text(testing::kMinimalSubsetWarning)};
       return expected;
     }},
    {"an intact database whose name is not valid UTF-8 is not checked", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       const fs::path copy = library.database_file("hm\xE9.db");
       fs::copy_file(library.main_database(), copy);
       const std::string name = "hm\xEF\xBF\xBD.db";
       // Sorted between hm.db and m.db, and never opened.
       expected.databases.insert(expected.databases.begin() + 1,
                                 DatabaseInfo{.name = name,
                                              .path = library.database_folder().string() + "/" + name,
                                              .role = text(kAuxiliaryRole),
                                              .size = fs::file_size(copy),
                                              .integrity = "not checked"});
       expected.integrity = "unknown";
       expected.warnings = {fill_in(kUncheckedNameWarning, name)};
       return expected;
     }},
    {"a hot journal beside m.db is left alone", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       fill_sound(library);
       library.close();
       library.write_file("Engine Library/Database2/m.db-journal", std::string(32, 'j'));
       // What the journal holds is not read, so the file's facts are unknown,
       // not damage.
       MediaInspection expected = main_only(
           library, record(library.main_database(), "unknown", std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt));
       expected.integrity = "unknown";
       expected.companion_files = {library.database_file("m.db-journal").string()};
       expected.warnings = {text(kTransactionFilesWarning)};
       return expected;
     }},
};

// Libraries in WAL journal mode, as Engine DJ may leave them: judged as a
// rollback-journal library is, and (as every case shows, run_case checks
// it) read without a byte of the media changing.
const Case kWalCases[] = {
    {"WAL mode with no side files", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       library.use_wal();
       expected.editable = true;
       return expected;
     }},
    {"WAL mode with empty side files", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       library.use_wal();
       library.write_file("Engine Library/Database2/m.db-wal", "");
       library.write_file("Engine Library/Database2/m.db-shm", "");
       expected.dormant_companion_files = {library.database_file("m.db-shm").string(),
                                           library.database_file("m.db-wal").string()};
       expected.editable = true;
       return expected;
     }},
    {"WAL mode with a non-empty log left by a program that stopped", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       // What the log holds is not read: the database file is described.
       library.leave_wal_behind("INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, "
                                "lastEditTime, isExplicitlyExported) VALUES ('Logged', 0, 1, 0, '2024', 1)");
       expected.databases[1].size = fs::file_size(library.main_database());
       expected.databases[1].integrity = "unknown";
       expected.integrity = "unknown";
       with_main(expected, expected.databases[1]);
       expected.companion_files = {library.database_file("m.db-shm").string(),
                                   library.database_file("m.db-wal").string()};
       expected.warnings = {text(kTransactionFilesWarning)};
       return expected;
     }},
};

// Runs `inspect_engine_media` through the command table for `root`,
// checking that the media is unchanged afterwards.
testing::RecordedAnswer inspect_through_the_command(const fs::path& media) {
  const auto before = testing::snapshot_folder(media);
  TestHost host;
  auto answer = host.invoke("inspect_engine_media", {{"root", media.string()}});
  EXPECT_EQ(testing::snapshot_folder(media), before) << "the inspection changed the media";
  return answer;
}

void run_case(const Case& c) {
  SCOPED_TRACE(c.name);
  EngineLibrary library(c.schema);
  const MediaInspection expected = c.build(library);
  library.close();
  const auto answer = inspect_through_the_command(library.root());
  ASSERT_TRUE(answer.resolved) << answer.json;
  EXPECT_EQ(nlohmann::ordered_json::parse(answer.json), OrderedJson(expected));
  EXPECT_EQ(expected.editable, expected.warnings.empty());
}

template <std::size_t N>
void run_cases(const Case (&cases)[N]) {
  for (const Case& c : cases) run_case(c);
}

TEST(MediaInspection, AnswersTheWholeRecordForEachKindOfLibrary) { run_cases(kCases); }

TEST(MediaInspection, NeverFailsOnDamagedInput) { run_cases(kDamagedCases); }

TEST(MediaInspection, JudgesAWalLibraryLikeAnyOtherWithoutChangingIt) { run_cases(kWalCases); }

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

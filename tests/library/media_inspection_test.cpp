// The inspection as the page calls it: through the command table, answered
// as JSON, on libraries made by the test. Every case also shows that the
// inspection left the media exactly as it found it.
#include "library/media_inspection.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/fill.hpp"
#include "library/editing_verdict.hpp"
#include "library/media_inspection_expected.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"
#include "support/test_host.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

// One case: builds its library (closed afterwards) and says what the
// inspection must answer.
struct Case {
  std::string name;
  // The schema run_case() creates the library with, before build() gets it.
  EngineSchema schema;
  // Fills the library and returns the expected answer. Sizes in that answer are read from disk, so
  // they must be taken after the last write that changes a file's length.
  std::function<MediaInspection(EngineLibrary&)> build;
};

const Case kCases[] = {
    {"a sound library of the real 3.0.2 schema", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       // Set only where no warning is expected: run_case() checks that editable and an empty
       // warning list go together.
       expected.editable = true;
       return expected;
     }},
    {"a sound library of the minimal subset is read, not edited", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       // The subset reports version 3.0.2 as the full schema does, but with 5 tables instead of 9,
       // so the version alone does not make a library editable.
       MediaInspection expected = sound_library(library, "3.0.2", 5);
       expected.warnings = {text(testing::kMinimalSubsetWarning)};
       return expected;
     }},
    {"schema 3.0.1 is refused for editing but fully described", EngineSchema::V3_0_1,
     [](EngineLibrary& library) {
       // The counts and playlist figures are the same as for 3.0.2; just the version text and the
       // warning differ.
       MediaInspection expected = sound_library(library, "3.0.1", 9);
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"schema 2.21.2, PerformanceData a view over Track, is refused for editing but fully described",
     EngineSchema::V2_21_2,
     [](EngineLibrary& library) {
       // One table fewer than the 9 of the 3.0.x cases, as PerformanceData is a view here.
       MediaInspection expected = sound_library(library, "2.21.2", 8);
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"an active transaction file withholds editing, a dormant one does not", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       // Having content is what makes a side file active: 32 bytes here against none in m.db-shm
       // below. The upper-case name shows that side files are matched to m.db without regard to
       // case.
       library.write_file("Engine Library/Database2/M.DB-WAL", std::string(32, 'w'));
       library.write_file("Engine Library/Database2/m.db-shm", "");
       expected.companion_files = {library.database_file("M.DB-WAL").string()};
       expected.dormant_companion_files = {library.database_file("m.db-shm").string()};
       // The file is read without its log: its integrity is not known.
       expected.databases[1].integrity = "unknown";
       // Set by hand as well, because with_main() ran inside sound_library() and does not carry
       // integrity over. The counts and the version stay as they were.
       expected.integrity = "unknown";
       expected.warnings = {text(kTransactionFilesWarning)};
       return expected;
     }},
    {"a history database that fails its quick check", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       // Damages the closed file after its size was recorded, so the size in the expected record
       // must still hold afterwards.
       testing::overstate_cell_count(library.database_file("hm.db"), "Historylist");
       // The expected text is taken from SQLite's own check of the same file, so the case does not
       // depend on the exact wording of the report.
       const std::string report = testing::SqliteFile(library.database_file("hm.db"))
                                      .text("PRAGMA quick_check")
                                      .value_or("");
       // Shows that the damage took effect. Without this, a check that found nothing, or gave no
       // text, would pass unnoticed into the expected record.
       EXPECT_TRUE(report.starts_with("*** in database main ***")) << report;
       expected.databases[0].integrity = report;
       expected.databases[0].history_count = 9;  // the damaged page claims seven more rows
       // Damage in the history database alone decides the overall verdict, although the record of
       // m.db still says "ok".
       expected.integrity = "issues found";
       expected.warnings = {text(kIntegrityWarning)};
       return expected;
     }},
    {"broken playlist chains: two tails, a cycle, a link to another parent", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       // D joins C under A, and E is the single child of B, so each of the three parents (top
       // level, A, B) has a chain of its own to break.
       const auto d = library.add_playlist("D", content.a);
       const auto e = library.add_playlist("E", content.b);
       testing::SqliteFile& db = library.db();
       db.run("UPDATE Playlist SET nextListId = 0 WHERE id = ?", {content.a});   // A and B both tails
       db.run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {content.c, d});  // C -> D -> C
       db.run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {content.a, e});  // E -> A, a top-level
       // Closed before record() below reads the size, so that the edits are in the file.
       library.close();
       MediaInspection expected = inspection_of(library);
       expected.databases = {record(library.main_database(), "ok", "3.0.2", 3, 5, 3, std::nullopt)};
       with_main(expected, expected.databases[0]);
       expected.table_count = 5;
       // Starts from the sound figures and changes what the edits touch. The roots are still A and
       // B, and the 3 entries still find their tracks.
       PlaylistDiagnostics diagnostics = sound_diagnostics(content);
       // B has no entries either, but it now has the child E and so no longer counts as empty.
       diagnostics.empty_playlist_count = 2;  // D and E
       // E's link to A: the target exists, but under another parent than E's.
       diagnostics.orphan_next_playlist_count = 1;
       // One broken chain under each parent: two tails at the top level, the loop of C and D under
       // A, and E's link out of B.
       diagnostics.playlist_chain_issue_count = 3;
       diagnostics.recent_playlists = {summary(e, "E", content.b, 0, 0), summary(d, "D", content.a, 0, 0),
                                       summary(content.c, "C", content.a, 1, 0),
                                       summary(content.b, "B", 0, 0, 1),
                                       summary(content.a, "A", 0, 2, 2)};
       expected.playlist_diagnostics = diagnostics;
       // The order of the warnings is part of the comparison, since they are answered as a JSON
       // array.
       expected.warnings = {text(kInconsistencyWarning), text(testing::kMinimalSubsetWarning)};
       return expected;
     }},
    {"an entry linking into another playlist", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       // The last entry of A now points at C's entry, which exists but belongs to another
       // playlist.
       library.db().run("UPDATE PlaylistEntity SET nextEntityId = ? WHERE id = ?",
                        {content.entries_of_c[0], content.entries_of_a[1]});
       library.close();
       MediaInspection expected = inspection_of(library);
       expected.databases = {record(library.main_database(), "ok", "3.0.2", 3, 3, 3, std::nullopt)};
       with_main(expected, expected.databases[0]);
       expected.table_count = 9;
       PlaylistDiagnostics diagnostics = sound_diagnostics(content);
       // The one bad link shows in both figures: as a next entry outside its playlist, and as a
       // chain of A that does not end properly.
       diagnostics.orphan_next_entry_count = 1;
       diagnostics.entry_chain_issue_count = 1;
       expected.playlist_diagnostics = diagnostics;
       expected.warnings = {text(kInconsistencyWarning)};
       return expected;
     }},
    {"no m.db beside the history database", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       // Added while the library is open; m.db is removed after the close, when nothing holds it
       // any more.
       const fs::path history = library.add_history_database("hm.db", 1);
       library.close();
       fs::remove(library.main_database());
       MediaInspection expected = inspection_of(library);
       // inspection_of() still names the path where m.db would be. with_main() is not called, as
       // there is no main record to copy from.
       expected.main_database_present = false;
       expected.databases = {record(history, "ok", "3.0.2", std::nullopt, std::nullopt, std::nullopt, 1)};
       // A missing m.db is a warning of its own and leaves the overall integrity at "ok", because
       // the one database found is intact.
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
       // The last nullopt is needed: left out, `versions` would default to 0, while a file that is
       // no database has no version numbers to read.
       expected.databases = {record(other, "Integrity check failed: file is not a database",
                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt)};
       // A file unrelated to m.db still counts towards the overall integrity, so both warnings are
       // due.
       expected.integrity = "issues found";
       expected.warnings = {text(kMissingMainDatabaseWarning), text(kIntegrityWarning)};
       return expected;
     }},
};

// A library whose only database is `m.db`, described by `main`.
MediaInspection main_only(const EngineLibrary& library, DatabaseInfo main) {
  MediaInspection expected = inspection_of(library);
  expected.databases = {std::move(main)};
  // Copies from the stored record, because `main` has been moved from by now.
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
       // The temporary connection ends with this statement, before record() reads the size of
       // hm.db.
       testing::SqliteFile(history).exec("CREATE VIEW Track AS SELECT 1 AS id");
       library.close();
       MediaInspection expected = inspection_of(library);
       // The same text is expected twice, as the record's own refusal and as the answer's warning.
       const std::string refusal =
           "Cannot open hm.db in read-only mode: Track is a view where an Engine DJ library has a table.";
       DatabaseInfo refused = record(history, "unknown", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt);
       // record() has no parameter for a refusal, so it is added afterwards.
       refused.refusal = refusal;
       expected.databases = {refused, record(library.main_database(), "ok", "3.0.2", 3, 3, 3, std::nullopt)};
       with_main(expected, expected.databases[1]);
       expected.table_count = 9;
       expected.playlist_diagnostics = sound_diagnostics(content);
       // One database of unknown state makes the whole answer unknown, even with m.db at "ok" and
       // fully counted.
       expected.integrity = "unknown";
       expected.warnings = {refusal};
       return expected;
     }},
    {"a zero-length m.db", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       library.close();
       // Opening a stream for output truncates the file to zero bytes, and the temporary closes it
       // at once.
       std::ofstream{library.main_database()};
       // SQLite takes an empty file for an empty database, so the check says "ok" and both version
       // numbers are 0, the default of record(). With no tables there are no counts and no schema
       // version.
       MediaInspection expected = main_only(
           library, record(library.main_database(), "ok", std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt));
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"a text file named m.db", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       library.close();
       // Replaces the database with plain text. Unlike the empty file above, this one fails the
       // check and has no version numbers, hence the explicit nullopt at the end.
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
       // Keeps 12,288 bytes, three pages at SQLite's default page size of 4096. The header
       // survives, so SQLite still sees a database but finds later pages missing, and the message
       // differs from that for a text file.
       fs::resize_file(library.main_database(), 3 * 4096);
       MediaInspection expected = main_only(
           library, record(library.main_database(), "Integrity check failed: database disk image is malformed",
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt));
       expected.integrity = "issues found";
       // The same three warnings as for the text file: a file that cannot be read fails the
       // integrity, the consistency and the schema test together.
       expected.warnings = {text(kIntegrityWarning), text(kInconsistencyWarning), text(kSchemaWarning)};
       return expected;
     }},
    {"text in the version columns of Information", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       // 'two' cannot become a number whatever the column's type, so no version can be put
       // together from the row.
       library.db().exec("UPDATE Information SET schemaVersionMajor = '3', schemaVersionPatch = 'two'");
       library.close();
       // Just the schema version is missing; the tracks, playlists and entries are counted as
       // usual.
       MediaInspection expected = main_only(
           library, record(library.main_database(), "ok", std::nullopt, 3, 3, 3, std::nullopt));
       expected.table_count = 5;
       expected.playlist_diagnostics = sound_diagnostics(content);
       // The warning about the minimal subset is not expected here, unlike in the other Minimal
       // cases whose version can be read.
       expected.warnings = {text(kSchemaWarning)};
       return expected;
     }},
    {"Track rows with unexpected storage classes and a shared origin pair", EngineSchema::Minimal,
     [](EngineLibrary& library) {
       const SoundContent content = fill_sound(library);
       testing::SqliteFile& db = library.db();
       // Track 1's origin id as text no longer meets its entry's integer.
       db.exec("UPDATE Track SET originTrackId = CAST(originTrackId AS TEXT), title = X'00' WHERE id = 1");
       // Text, a fraction and a number where other kinds of value belong: the row still counts as
       // a track and still meets its entry.
       db.exec("UPDATE Track SET isAvailable = 'yes', length = 1.5, artist = 7 WHERE id = 2");
       // Two more rows claim track 3's origin: its one entry joins three times.
       db.exec("INSERT INTO Track (originDatabaseUuid, originTrackId, title) "
               "SELECT originDatabaseUuid, originTrackId, 'copy' FROM Track WHERE id = 3");
       // Run again as it stands: the copies get ids of their own, so `id = 3` still selects just
       // the original and adds one row.
       db.exec("INSERT INTO Track (originDatabaseUuid, originTrackId, title) "
               "SELECT originDatabaseUuid, originTrackId, 'copy' FROM Track WHERE id = 3");
       library.close();
       // Five tracks: the three from fill_sound() and the two copies.
       MediaInspection expected = main_only(
           library, record(library.main_database(), "ok", "3.0.2", 5, 3, 3, std::nullopt));
       expected.table_count = 5;
       PlaylistDiagnostics diagnostics = sound_diagnostics(content);
       // Track 1's entry matches no row, track 2's matches one and track 3's matches three: 0 + 1
       // + 3 = 4.
       diagnostics.linked_track_entry_count = 4;
       // The 3 entries less the 4 joined rows. The figure goes below zero when origins are shared,
       // and is expected as it is, not cut off at 0.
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
       // A lone byte E9 is not valid UTF-8. The name is answered with U+FFFD in its place, the
       // three bytes EF BF BD used for `name` below.
       const fs::path copy = library.database_file("hm\xE9.db");
       // An exact copy of the intact m.db, so the name is the one thing that keeps it from being
       // checked.
       fs::copy_file(library.main_database(), copy);
       const std::string name = "hm\xEF\xBF\xBD.db";
       // Sorted between hm.db and m.db, and never opened.
       expected.databases.insert(expected.databases.begin() + 1,
                                 DatabaseInfo{.name = name,
                                              .path = library.database_folder().string() + "/" + name,
                                              .role = text(kAuxiliaryRole),
                                              .size = fs::file_size(copy),
                                              .integrity = "not checked"});
       // A database that was not checked leaves the overall integrity unknown, though the other
       // two are "ok".
       expected.integrity = "unknown";
       // The warning carries the name as answered, with the replacement character, not the raw
       // byte.
       expected.warnings = {fill_in(kUncheckedNameWarning, name)};
       return expected;
     }},
    {"a hot journal beside m.db is left alone", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       fill_sound(library);
       library.close();
       // A rollback journal with content may mean that a transaction stopped halfway through m.db.
       // SQLite would undo it by writing to the file, which an inspection must not do.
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
       // Switched after the answer was built, so the answer for a rollback-journal library, its
       // size included, has to hold unchanged.
       library.use_wal();
       expected.editable = true;
       return expected;
     }},
    {"WAL mode with empty side files", EngineSchema::V3_0_2,
     [](EngineLibrary& library) {
       MediaInspection expected = sound_library(library, "3.0.2", 9);
       library.use_wal();
       // Empty side files hold no pending changes, so they are listed as dormant and do not
       // withhold editing.
       library.write_file("Engine Library/Database2/m.db-wal", "");
       library.write_file("Engine Library/Database2/m.db-shm", "");
       // The -shm file is expected before the -wal file, though it is written second.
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
       // Read again, because the main file may have changed length since sound_library() recorded
       // it.
       expected.databases[1].size = fs::file_size(library.main_database());
       expected.databases[1].integrity = "unknown";
       expected.integrity = "unknown";
       // A second call, to carry the new size to the top level; the first, in sound_library(),
       // copied the old one.
       with_main(expected, expected.databases[1]);
       expected.companion_files = {library.database_file("m.db-shm").string(),
                                   library.database_file("m.db-wal").string()};
       expected.warnings = {text(kTransactionFilesWarning)};
       return expected;
     }},
};

void run_case(const Case& c) {
  SCOPED_TRACE(c.name);
  EngineLibrary library(c.schema);
  const MediaInspection expected = c.build(library);
  // Some builders return with the library open. It is closed here so that the inspection meets
  // files no other connection is using.
  library.close();
  const auto answer = inspect_through_the_command(library.root());
  // Stops the case when the command failed, as there would be no record to parse; the raw answer
  // is shown instead.
  ASSERT_TRUE(answer.resolved) << answer.json;
  // Compares the whole answer, so a field that is missing, extra or in another place fails the
  // case too.
  EXPECT_EQ(nlohmann::ordered_json::parse(answer.json), OrderedJson(expected));
  // Checks the expectation itself: a case that sets a warning and editable together, or neither,
  // is caught here.
  EXPECT_EQ(expected.editable, expected.warnings.empty());
}

template <std::size_t N>
void run_cases(const Case (&cases)[N]) {
  // N is deduced from the array, so a case added to a table runs without further changes.
  for (const Case& c : cases) run_case(c);
}

TEST(MediaInspection, AnswersTheWholeRecordForEachKindOfLibrary) { run_cases(kCases); }

TEST(MediaInspection, NeverFailsOnDamagedInput) { run_cases(kDamagedCases); }

TEST(MediaInspection, JudgesAWalLibraryLikeAnyOtherWithoutChangingIt) { run_cases(kWalCases); }

}  // namespace
}  // namespace vaskel::library

/*
 * Checks what read_playlist_diagnostics reports for small libraries that each test builds and then
 * alters with SQL. A reading holds two separate results: the optional diagnostics, with the recent
 * playlists and the counts, and the consistent flag. The tests pin how these vary independently
 * when rows, columns or tables cannot be read. Each test makes its changes first, because
 * read_diagnostics closes the library's own connection before it opens the database read-only.
 */
#include "library/playlist_diagnostics.hpp"

#include <gtest/gtest.h>

#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;

ConsistencyReading read_diagnostics(EngineLibrary& library) {
  library.close();
  const auto connection = open_read_only(library.main_database());
  // A failed open is recorded here without stopping the test, so the next line must not
  // dereference the connection unchecked.
  EXPECT_TRUE(connection.ok());
  return connection ? read_playlist_diagnostics(*connection) : ConsistencyReading{};
}

// 25 playlists: ids 1-20 edited at ascending times, 21-24 never edited, 25
// with isPersisted NULL; 3 has no title, 4 an empty one.
void expect_recent_playlists(EngineSchema schema) {
  EngineLibrary library(schema);
  for (int i = 1; i <= 25; ++i) library.add_playlist("P" + std::to_string(i));
  testing::SqliteFile& db = library.db();
  // The times compare as text, so the day is padded to two digits: unpadded, 2024-05-9 would sort
  // above 2024-05-19.
  db.exec(
      "UPDATE Playlist SET lastEditTime = printf('2024-05-%02d 10:00:00', id) WHERE id <= 20;"
      "UPDATE Playlist SET lastEditTime = NULL WHERE id > 20;"
      "UPDATE Playlist SET title = NULL WHERE id = 3;"
      "UPDATE Playlist SET title = '' WHERE id = 4;"
      "UPDATE Playlist SET isExplicitlyExported = 0 WHERE id = 19;"
      "UPDATE Playlist SET isPersisted = NULL WHERE id = 20;");

  const ConsistencyReading reading = read_diagnostics(library);
  EXPECT_TRUE(reading.consistent);
  ASSERT_TRUE(reading.diagnostics.has_value());
  const auto& recent = reading.diagnostics->recent_playlists;
  std::vector<std::int64_t> ids;
  // The list covers 20 rows at most, and the dated ids 20 to 1 take them all. Leaving out 20 does
  // not make room for an undated playlist, so 19 remain.
  for (const PlaylistSummary& s : recent) ids.push_back(s.id);
  // 20 (isPersisted NULL) cannot be read and is left out; undated ones come
  // after every dated one, the higher id first.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                                            4, 3, 2, 1}));
  // The id comparison above does not stop on failure, so the size is asserted before the fixed
  // indexes below are used.
  ASSERT_EQ(recent.size(), 19u);
  EXPECT_EQ(recent[0], (PlaylistSummary{.id = 19,
                                        .title = "P19",
                                        .last_edit_time = "2024-05-19 10:00:00",
                                        .is_persisted = true,
                                        .is_explicitly_exported = false}));
  // Index 15 is id 19 - 15 = 4, whose empty title stays empty; index 16 is id 3, whose NULL title
  // becomes "Untitled".
  EXPECT_EQ(recent[15].title, "");
  EXPECT_EQ(recent[16].title, "Untitled");
  // Playlist 20 still counts here, although its row is missing from the list.
  EXPECT_EQ(reading.diagnostics->root_playlist_count, 25);
  EXPECT_EQ(reading.diagnostics->empty_playlist_count, 25);
}

TEST(RecentPlaylists, NewestFirstUntitledNamedAndUnreadableRowsLeftOutOnTheMinimalSubset) {
  expect_recent_playlists(EngineSchema::Minimal);
}

TEST(RecentPlaylists, NewestFirstUntitledNamedAndUnreadableRowsLeftOutOnTheRealSchema) {
  expect_recent_playlists(EngineSchema::V3_0_2);
}

TEST(RecentPlaylists, UndatedPlaylistsFollowTheDatedOnesByDescendingId) {
  EngineLibrary library(EngineSchema::Minimal);
  for (int i = 1; i <= 25; ++i) library.add_playlist("P" + std::to_string(i));
  library.db().exec("UPDATE Playlist SET lastEditTime = NULL WHERE id IN (2, 24);"
                    "UPDATE Playlist SET lastEditTime = '2025-01-01 00:00:00' WHERE id = 1;");
  const ConsistencyReading reading = read_diagnostics(library);
  ASSERT_TRUE(reading.diagnostics.has_value());
  std::vector<std::int64_t> ids;
  for (const PlaylistSummary& s : reading.diagnostics->recent_playlists) ids.push_back(s.id);
  // The 23 dated playlists fill all 20 places, so 24 is absent despite its high id, while 1 leads
  // by its date.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 25, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
                                            11, 10, 9, 8, 7, 6}));
}

TEST(PlaylistDiagnostics, MissingTablesLeaveNothingToCheck) {
  for (const std::string table : {"Playlist", "PlaylistEntity", "Track"}) {
    SCOPED_TRACE(table);
    // Dropping a table is lasting, so each round needs a library of its own.
    EngineLibrary library(EngineSchema::Minimal);
    library.db().exec("DROP TABLE " + table);
    const ConsistencyReading reading = read_diagnostics(library);
    EXPECT_FALSE(reading.diagnostics.has_value());
    EXPECT_TRUE(reading.consistent);
  }
}

TEST(PlaylistDiagnostics, AConsistencyCountThatCannotRunWithholdsConsistency) {
  // Without entries no chain is read, so only the orphan-link count could
  // notice the missing column; it fails, and that must not pass as 0.
  EngineLibrary library(EngineSchema::Minimal);
  library.add_playlist("A");
  library.db().exec("ALTER TABLE PlaylistEntity DROP COLUMN nextEntityId");
  const ConsistencyReading reading = read_diagnostics(library);
  EXPECT_FALSE(reading.consistent);
  ASSERT_TRUE(reading.diagnostics.has_value());
  // The count that failed still reads 0, which leaves the consistent flag as the only sign that it
  // did not run.
  EXPECT_EQ(reading.diagnostics->orphan_next_entry_count, 0);
  EXPECT_EQ(reading.diagnostics->entry_chain_issue_count, 0u);
}

TEST(PlaylistDiagnostics, AnUnusableRecentPlaylistsStatementDropsTheCountsOnly) {
  EngineLibrary library(EngineSchema::Minimal);
  library.add_playlist("A");
  library.db().exec("ALTER TABLE Playlist DROP COLUMN isExplicitlyExported");
  const ConsistencyReading reading = read_diagnostics(library);
  EXPECT_FALSE(reading.diagnostics.has_value());
  // The reverse of the case above: the diagnostics are gone, but the consistency checks do not
  // need this column, so their result stands.
  EXPECT_TRUE(reading.consistent);
}

}  // namespace
}  // namespace vaskel::library

#include "library/playlist_order.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "library/read_only.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;
using testing::SqliteFile;
using Ids = std::vector<std::int64_t>;

std::string describe(const std::vector<ChainLink>& members) {
  std::ostringstream text;
  for (const ChainLink& m : members) text << m.id << "->" << m.next << ' ';
  return text.str();
}

TEST(ChainRules, ValidityAndOrderOfOneList) {
  struct Case {
    std::vector<ChainLink> members;  // in stored order
    bool intact;
    Ids playlists;  // chain order, left-overs descending
    Ids entities;   // chain order, left-overs ascending
  };
  const Case cases[] = {
      {{{9, 3}, {3, 5}, {5, 0}}, true, {9, 3, 5}, {9, 3, 5}},
      {{{5, 0}, {3, 5}, {9, 3}}, true, {9, 3, 5}, {9, 3, 5}},
      {{{1, 2}, {2, 0}, {3, 0}}, false, {3, 2, 1}, {1, 2, 3}},            // two heads
      {{{1, 2}, {2, 1}}, false, {2, 1}, {1, 2}},                          // a cycle: no head
      {{{1, 2}, {2, 7}}, false, {1, 2}, {1, 2}},                          // dangling link
      {{{1, 2}, {2, 0}, {3, 4}, {4, 3}}, false, {1, 2, 4, 3}, {1, 2, 3, 4}},  // unreachable
      {{{1, 2}, {2, 3}, {3, 2}}, false, {1, 2, 3}, {1, 2, 3}},            // 2 named twice
      {{{1, 3}, {2, 3}, {3, 0}}, false, {3, 2, 1}, {1, 2, 3}},            // two heads, one target
      {{{4, 0}}, true, {4}, {4}},
      {{{4, 4}}, false, {4}, {4}},                                        // links to itself
      {{}, false, {}, {}},                                                // no head at all
      {{{1, 0}, {1, 0}}, false, {1, 1}, {1, 1}},                          // one id twice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.members));
    EXPECT_EQ(is_intact_chain(c.members), c.intact);
    EXPECT_EQ(order_child_playlist_ids(c.members), c.playlists);
    EXPECT_EQ(order_entities_by_chain(c.members), c.entities);
  }
}

TEST(ChainRules, CountsEveryBrokenGroupOnce) {
  const ChainGroups groups = {
      {0, {{1, 2}, {2, 0}}},                     // intact
      {1, {{3, 0}, {4, 0}, {5, 9}}},             // two heads and a dangling link
      {2, {{6, 7}, {7, 6}}},                     // cycle
      {3, {{8, 8}}},                             // self link
      {4, {{10, 0}}},                            // intact
  };
  EXPECT_EQ(count_broken_chains(groups), 3u);
  EXPECT_EQ(count_broken_chains({}), 0u);
}

// Counts stored chains on a database of the given schema.
struct StoredChains {
  EngineLibrary library;
  std::uint64_t playlists() { return count(kPlaylistChains); }
  std::uint64_t entries() { return count(kEntryChains); }
  std::uint64_t count(const ChainTable& chains) {
    library.close();
    const auto connection = open_read_only(library.main_database());
    EXPECT_TRUE(connection.ok());
    return connection ? count_chain_issues(*connection, chains) : 0;
  }
};

void expect_stored_chain_counts(EngineSchema schema) {
  StoredChains stored{EngineLibrary(schema)};
  EngineLibrary& library = stored.library;
  EXPECT_EQ(stored.playlists(), 0u);  // no rows: nothing broken
  const auto one = library.add_track({.title = "One"});
  const auto two = library.add_track({.title = "Two"});
  const auto a = library.add_playlist("A");
  const auto b = library.add_playlist("B");
  const auto c = library.add_playlist("C", a);
  const auto d = library.add_playlist("D", a);
  const auto entries = library.add_entries(b, {one, two});
  library.add_entries(c, {one, two});
  EXPECT_EQ(stored.playlists(), 0u);
  EXPECT_EQ(stored.entries(), 0u);

  // The top level becomes a cycle, a child of A links to a top-level
  // playlist, and the last entry of B links back to the first.
  library.db().run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {a, b});
  library.db().run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {b, d});
  library.db().run("UPDATE PlaylistEntity SET nextEntityId = ? WHERE id = ?", {entries[0], entries[1]});
  EXPECT_EQ(stored.playlists(), 2u);
  EXPECT_EQ(stored.entries(), 1u);
}

TEST(ChainRules, CountsBrokenStoredChainsOnTheMinimalSubset) {
  expect_stored_chain_counts(EngineSchema::Minimal);
}

TEST(ChainRules, CountsBrokenStoredChainsOnTheRealSchema) {
  expect_stored_chain_counts(EngineSchema::V3_0_2);
}

TEST(ChainRules, UnreadableRowsLeaveTheirGroupAndMissingTablesCountOne) {
  StoredChains stored{EngineLibrary(EngineSchema::Minimal)};
  SqliteFile& db = stored.library.db();
  // Parent 1: 1->2 and 2->NULL; the second row is left out, so 1 dangles.
  // Parent 2: 3->4 and 4 under the text parent '2', left out: 3 dangles.
  // Parent 3: 5 links by a real number and is left out; 6 alone is sound.
  db.exec(
      "INSERT INTO Playlist (id, parentListId, nextListId) VALUES (1, 1, 2), (2, 1, NULL),"
      " (3, 2, 4), (4, '2', 0), (5, 3, 6.5), (6, 3, 0), (7, 4, 0);");
  EXPECT_EQ(stored.playlists(), 2u);
  EXPECT_EQ(stored.count({"Missing", "parentListId", "nextListId"}), 1u);
  EXPECT_EQ(stored.count({"Playlist", "noSuchColumn", "nextListId"}), 1u);
}

TEST(ChainRules, AReadThatStopsOnAnErrorCountsAsAnIssue) {
  // A view whose second row cannot be computed makes the read stop with an
  // error; the sound list read up to there must not let the table pass.
  StoredChains stored{EngineLibrary(EngineSchema::Minimal)};
  const auto a = stored.library.add_playlist("A");
  const auto one = stored.library.add_track({.title = "One"});
  const auto two = stored.library.add_track({.title = "Two"});
  stored.library.add_entries(a, {one, two});
  stored.library.db().exec(
      "CREATE VIEW FailingEntries AS SELECT id, listId, CASE WHEN id = 2 "
      "THEN abs(-9223372036854775807 - 1) ELSE nextEntityId END AS nextEntityId FROM PlaylistEntity");
  EXPECT_EQ(stored.entries(), 0u);
  EXPECT_EQ(stored.count({"FailingEntries", "listId", "nextEntityId"}), 1u);
}

}  // namespace
}  // namespace vaskel::library

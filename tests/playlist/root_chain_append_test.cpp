/*
 * Runs append_playlist_to_root_chain against database files of two schemas and checks which links
 * between top-level playlists change. Those playlists form a linked list: nextListId holds the id
 * of the following one, and 0 marks the tail. Each database case builds a library through the
 * fixture, closes it, appends on a separate editing connection inside an immediate transaction,
 * then reads the file again to see what was committed. The refusal cases damage the list first and
 * expect both the file and the connection's change counter to stay put.
 */
#include "playlist/root_chain_append.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "playlist/editing_connection.hpp"
#include "playlist/protected_transaction.hpp"
#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::playlist {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;

// Fixed, so that the expected row text further down can spell out lastEditTime exactly.
constexpr std::string_view kEditTime = "2025-03-07 21:05:09";

// Appends "New" in a transaction of its own, committed when the append
// succeeds.
Result<AppendedPlaylist> append_committed(const EngineLibrary& library) {
  auto connection = open_database_for_editing(library::OpenedAs(library.main_database()));
  if (!connection) return std::move(connection).error();
  // Declared after the connection, so it is destroyed first, while the connection it works on
  // still exists.
  auto transaction = ProtectedTransaction::begin_immediate(*connection);
  if (!transaction) return std::move(transaction).error();
  auto appended = append_playlist_to_root_chain(*connection, "New", kEditTime);
  // A refused append returns before the commit is reached.
  if (!appended) return appended;
  if (auto committed = transaction->commit(); !committed) return std::move(committed).error();
  return appended;
}

// id -> nextListId of the top-level playlists.
std::map<std::int64_t, std::int64_t> root_links(EngineLibrary& library) {
  // Keyed by id, so a comparison does not depend on the order in which the rows are read.
  std::map<std::int64_t, std::int64_t> links;
  for (const auto& value : library.db().column("SELECT id FROM Playlist WHERE parentListId = 0")) {
    const std::int64_t id = std::get<std::int64_t>(value);
    links[id] = library.db().integer("SELECT nextListId FROM Playlist WHERE id = ?", {id}).value();
  }
  library.close();
  return links;
}

// Both are needed: only the minimal schema accepts two tails, and only the real one brings the
// insert trigger and the unique link rule.
std::vector<EngineSchema> schemas() {
  return {EngineSchema::Minimal, EngineSchema::V3_0_2};
}

const char* name_of(EngineSchema schema) { return schema == EngineSchema::Minimal ? "minimal subset" : "3.0.2"; }

TEST(RootChainAppend, ReservesTheTailWithAMarkNoInsertTriggerUses) {
  // Each mark is -tail - 1, so the smallest id, 1, gives -2 and never the -1 that an insert
  // trigger looks for. The largest id still fits: negating it first and then subtracting 1 lands
  // exactly on the minimum, whereas adding 1 first would overflow.
  const struct {
    std::int64_t tail;
    std::int64_t mark;
  } cases[] = {{1, -2}, {2, -3}, {1000, -1001}, {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(reserved_tail_link(c.tail), c.mark);
  }
}

// The tail's id 1 is the case a mark of -(tail id) would break on the
// real schema: its insert trigger links the row marked -1 itself. Tails 2
// and many, a tail that is not the highest id and a child list around
// them show that only the top-level chain moves.
TEST(RootChainAppend, AppendsAfterTheTailWhateverItsId) {
  for (const EngineSchema schema : schemas()) {
    const struct {
      const char* name;
      int roots;
      bool children_after;  // child playlists made after the roots, so the tail is not the highest id
    } cases[] = {{"tail id 1", 1, false},
                 {"tail id 1 below higher ids", 1, true},
                 {"tail id 2", 2, false},
                 {"many", 40, false},
                 {"many with children", 40, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name_of(schema)) + ", " + c.name);
      EngineLibrary library(schema);
      std::vector<std::int64_t> roots;
      for (int i = 0; i < c.roots; ++i) roots.push_back(library.add_playlist("Root " + std::to_string(i)));
      std::vector<std::int64_t> children;
      // Made last, the children take the highest ids, so an append that took the highest id for
      // the tail would link a child instead.
      if (c.children_after) {
        children.push_back(library.add_playlist("Child A", roots.front()));
        children.push_back(library.add_playlist("Child B", roots.front()));
      }
      // group_concat gives NULL when there are no child rows, hence the fallback to an empty
      // string.
      const std::string children_before =
          library.db().text("SELECT group_concat(id || ':' || nextListId, ' ') FROM Playlist WHERE parentListId != 0")
              .value_or("");
      library.close();

      const auto appended = append_committed(library);
      ASSERT_TRUE(appended.ok()) << appended.error().message;
      // Two roots 1 and 2 should give 1 -> 2, 2 -> new, new -> 0. With a single root the loop adds
      // nothing, and only the last two links remain.
      std::map<std::int64_t, std::int64_t> expected;
      for (std::size_t i = 0; i + 1 < roots.size(); ++i) expected[roots[i]] = roots[i + 1];
      expected[roots.back()] = appended->id;
      expected[appended->id] = 0;
      // The tail's row counts twice: it gives up link 0 for its mark, because the unique rule lets
      // only one top-level row hold 0, and then receives the new id.
      EXPECT_EQ(appended->rows_changed, 3);  // the playlist, the tail's reservation and its link
      EXPECT_EQ(root_links(library), expected);
      EXPECT_EQ(library.db()
                    .text("SELECT group_concat(id || ':' || nextListId, ' ') FROM Playlist WHERE parentListId != 0")
                    .value_or(""),
                children_before);
      EXPECT_EQ(library.db()
                    .text("SELECT title || '|' || parentListId || '|' || isPersisted || '|' || lastEditTime || '|' || "
                          "isExplicitlyExported FROM Playlist WHERE id = ?",
                          {appended->id})
                    .value(),
                "New|0|1|2025-03-07 21:05:09|1");
      library.close();
      EXPECT_EQ(testing::quick_check(library.main_database()), "ok");
    }
  }
}

TEST(RootChainAppend, MakesTheFirstTopLevelPlaylistWithoutUpdates) {
  for (const EngineSchema schema : schemas()) {
    SCOPED_TRACE(name_of(schema));
    EngineLibrary library(schema);
    // A child whose parent is gone is no top-level playlist: it is never
    // counted, read or changed.
    library.db().set_triggers_enabled(false);
    // With link 0 this row would pass for a tail if the search did not also filter on the parent.
    library.db().exec("INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, lastEditTime, "
                      "isExplicitlyExported) VALUES ('Orphan', 77, 1, 0, 'x', 1)");
    library.close();
    const auto appended = append_committed(library);
    ASSERT_TRUE(appended.ok()) << appended.error().message;
    EXPECT_EQ(root_links(library), (std::map<std::int64_t, std::int64_t>{{appended->id, 0}}));
    // There is no tail to reserve or link, so only the insert counts.
    EXPECT_EQ(appended->rows_changed, 1);
    EXPECT_EQ(library.db().integer("SELECT nextListId FROM Playlist WHERE title = 'Orphan'"), 0);
  }
}

// Chains the append cannot trust are refused before anything is written.
TEST(RootChainAppend, RefusesAChainItCannotTrust) {
  // From 1 -> 2 -> 3 -> 0, zeroing playlist 1 makes 1 and 3 both tails, and pointing 3 at 1 leaves
  // none. The negative links keep 3 as the one tail, so counting tails alone would let them
  // through.
  const struct {
    const char* name;
    const char* damage;  // run with the triggers off, on roots 1 -> 2 -> 3
    std::string message;
    bool real_schema_allows;  // its unique (parentListId, nextListId) forbids two tails
  } cases[] = {
      {"two tails", "UPDATE Playlist SET nextListId = 0 WHERE id = 1",
       "The root playlist chain has 2 tails instead of one. No changes were made.", false},
      {"no tail: a cycle", "UPDATE Playlist SET nextListId = 1 WHERE id = 3",
       "The root playlist chain has 0 tails instead of one. No changes were made.", true},
      {"a negative link before the tail", "UPDATE Playlist SET nextListId = -3 WHERE id = 2",
       "The root playlist chain contains an unsupported negative link. No changes were made.", true},
      {"the mark an unfinished insert leaves", "UPDATE Playlist SET nextListId = -1 WHERE id = 1",
       "The root playlist chain contains an unsupported negative link. No changes were made.", true},
  };
  for (const EngineSchema schema : schemas()) {
    for (const auto& c : cases) {
      // The unique rule would reject the damaging UPDATE itself, so this case cannot be set up
      // there.
      if (schema != EngineSchema::Minimal && !c.real_schema_allows) continue;
      SCOPED_TRACE(std::string(name_of(schema)) + ", " + c.name);
      EngineLibrary library(schema);
      for (const char* title : {"A", "B", "C"}) library.add_playlist(title);
      library.db().set_triggers_enabled(false);
      library.db().exec(c.damage);
      library.close();
      // Taken after the damage: the refusal must leave the broken chain as it is, not mend it.
      const std::string before = testing::dump_playlist_tables(library.main_database());

      auto connection = open_database_for_editing(library::OpenedAs(library.main_database()));
      ASSERT_TRUE(connection.ok());
      auto transaction = ProtectedTransaction::begin_immediate(*connection);
      ASSERT_TRUE(transaction.ok());
      // This counter also includes rows changed by triggers and does not go down on a rollback, so
      // a write that was undone would still show.
      const std::int64_t changes_before = sqlite3_total_changes64(connection->handle());
      const auto appended = append_playlist_to_root_chain(*connection, "New", kEditTime);
      ASSERT_FALSE(appended.ok());
      EXPECT_EQ(appended.error().message, c.message);
      EXPECT_EQ(sqlite3_total_changes64(connection->handle()), changes_before);  // nothing written, even inside
      // Committing instead of rolling back lets any stray write reach the file, where the dump
      // comparison would catch it.
      ASSERT_TRUE(transaction->commit().ok());
      EXPECT_EQ(testing::dump_playlist_tables(library.main_database()), before);
    }
  }
}

}  // namespace
}  // namespace vaskel::playlist

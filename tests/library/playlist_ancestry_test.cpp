/*
 * Tests the check of playlist parents in two steps: the judgement on lists of links made in
 * memory, then the reading of those links from a real database file. chain() and operator+ build
 * the longer lists, and a table pairs each list with the verdict it should get. The second test
 * also covers what comes back when the Playlist table is missing.
 */
#include "library/playlist_ancestry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/read_only.hpp"
#include "support/engine_library.hpp"

namespace vaskel::library {
namespace {

// A chain of `levels` playlists, ids from `first` on, the first a child of
// `parent` and each further one the child of the one before.
std::vector<ParentLink> chain(std::int64_t first, std::int64_t levels, std::int64_t parent = 0) {
  std::vector<ParentLink> links;
  // chain(1, 3) gives {1, 0}, {2, 1}, {3, 2}; zero levels give an empty list.
  for (std::int64_t i = 0; i < levels; ++i) links.push_back({first + i, i == 0 ? parent : first + i - 1});
  return links;
}

std::vector<ParentLink> operator+(std::vector<ParentLink> a, const std::vector<ParentLink>& b) {
  // `a` is a copy, so the caller's list stays as it was. The right operand needs its type spelled
  // out in the table, because a bare braced list cannot stand beside an operator.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PlaylistAncestry, FindsCyclesOfParentsAndNestingBeyondTheBound) {
  // The two flags are independent: one case below expects both at once.
  const PlaylistAncestry sound{};
  const PlaylistAncestry cycle{.cycle = true};
  const PlaylistAncestry deep{.too_deep = true};
  // Levels below a missing parent still count: {1, 500} with kMaxPlaylistLevels rows under it is
  // one level beyond the bound. The case with 100 levels and a cycle expects too_deep, so it
  // relies on the bound being less than 100.
  const struct {
    const char* name;
    std::vector<ParentLink> links;
    PlaylistAncestry expected;
  } cases[] = {
      {"no playlists", {}, sound},
      {"two top-level playlists and a child", {{1, 0}, {2, 0}, {3, 1}}, sound},
      {"a playlist that is its own parent", {{1, 0}, {4, 4}}, cycle},
      {"two playlists naming each other", {{1, 0}, {2, 3}, {3, 2}}, cycle},
      {"a cycle of three below a sound tree", chain(1, 5) + std::vector<ParentLink>{{7, 8}, {8, 9}, {9, 7}}, cycle},
      {"playlists hanging below a cycle", {{5, 6}, {6, 7}, {7, 6}, {4, 5}}, cycle},
      {"a parent that does not exist ends the chain", {{1, 0}, {2, 99}, {3, 2}}, sound},
      {"a negative parent ends the chain", {{1, -1}, {2, 1}}, sound},
      {"a chain exactly at the bound", chain(1, kMaxPlaylistLevels), sound},
      {"a chain one level beyond it", chain(1, kMaxPlaylistLevels + 1), deep},
      {"below an orphan, beyond the bound", std::vector<ParentLink>{{1, 500}} + chain(2, kMaxPlaylistLevels, 1),
       deep},
      {"a chain 100,000 deep, without recursion", chain(1, 100'000), deep},
      {"a deep chain and a cycle", chain(1, 100) + std::vector<ParentLink>{{200, 200}}, {true, true}},
      {"of two links with one id the later counts", {{1, 1}, {1, 0}}, sound},
      {"of two links with one id the later counts, a cycle", {{1, 0}, {1, 1}}, cycle},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, since the loop checks them all on one line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(judge_playlist_ancestry(c.links), c.expected);
  }
  // Nor does the order of the rows, where ids are unique.
  const std::vector<ParentLink> upwards = chain(1, kMaxPlaylistLevels + 1);
  // Reversed, the deepest playlist comes first and each child stands before its parent.
  EXPECT_EQ(judge_playlist_ancestry(std::vector<ParentLink>(upwards.rbegin(), upwards.rend())), deep);
  // 1 and 2 name each other, 3 hangs below 1 and 4 below 3. Reversed, the walk meets 4 first,
  // which leads to the cycle without being part of it.
  const std::vector<ParentLink> loop = {{3, 1}, {1, 2}, {2, 1}, {4, 3}};
  EXPECT_EQ(judge_playlist_ancestry(std::vector<ParentLink>(loop.rbegin(), loop.rend())), cycle);
}

TEST(PlaylistAncestry, ReadsTheLinksLeavingOutRowsOfOtherKinds) {
  testing::EngineLibrary library(testing::EngineSchema::Minimal);
  // The ids are given explicitly because row 2 has to name itself as its parent.
  library.db().exec(
      "INSERT INTO Playlist (id, title, parentListId, nextListId, isPersisted) VALUES "
      "(1, 'A', 0, 0, 1), (2, 'B', 2, 0, 1), (3, 'C', NULL, 0, 1), (4, 'D', '4', 0, 1)");
  library.close();
  auto connection = open_read_only(library.main_database());
  // ASSERT, since the connection is dereferenced next and exists only on success.
  ASSERT_TRUE(connection.ok()) << connection.error().message;
  const auto ancestry = read_playlist_ancestry(*connection);
  ASSERT_TRUE(ancestry.ok()) << ancestry.error().message;
  EXPECT_EQ(*ancestry, PlaylistAncestry{.cycle = true});  // 2 is its own parent; 3 and 4 are left out

  testing::EngineLibrary no_table(testing::EngineSchema::Minimal);
  no_table.db().exec("DROP TABLE Playlist");
  no_table.close();
  auto other = open_read_only(no_table.main_database());
  // Opening succeeds, as the file is still a valid database; the missing table shows when the
  // links are read.
  ASSERT_TRUE(other.ok());
  const auto failed = read_playlist_ancestry(*other);
  ASSERT_FALSE(failed.ok());
  // SQLite's own message is expected unaltered.
  EXPECT_EQ(failed.error().message, "no such table: Playlist");
}

}  // namespace
}  // namespace vaskel::library

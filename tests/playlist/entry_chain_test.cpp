/*
 * Checks playlist entries as a linked list, in which a ChainLink pairs an entry's id with the id
 * of the next entry and 0 marks the end. The validity check gets hand-written links, while the
 * reader runs on databases built for the test. Those tests fill the library and close it before
 * opening the same file read-only.
 */
#include "playlist/entry_chain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::playlist {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;

// In the cycle case, {1, 0} is a complete list by itself and 2 and 3 point at each other. There is
// one head and one end, so counting those would pass it; following the links from 1 reaches just
// one of the three entries.
TEST(EntryChain, AcceptsOneCompleteListInAnyRowOrder) {
  const struct {
    const char* name;
    std::vector<ChainLink> links;
    bool valid;
  } cases[] = {
      {"no entries", {}, true},
      {"one entry", {{5, 0}}, true},
      {"three in order", {{1, 2}, {2, 3}, {3, 0}}, true},
      {"three out of order", {{3, 0}, {1, 2}, {2, 3}}, true},
      {"two heads", {{1, 2}, {2, 0}, {3, 0}}, false},
      {"no head", {{1, 2}, {2, 1}}, false},
      {"a link out of the list", {{1, 2}, {2, 9}}, false},
      {"two predecessors", {{1, 3}, {2, 3}, {3, 0}}, false},
      {"a cycle beside the head", {{1, 0}, {2, 3}, {3, 2}}, false},
      {"an id twice", {{1, 2}, {2, 0}, {2, 0}}, false},
      {"one entry linking itself", {{4, 4}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_chain(c.links), c.valid);
  }
}

// The links of one playlist only, read back from a real library.
TEST(EntryChain, ReadsTheLinksOfOnePlaylist) {
  EngineLibrary library(EngineSchema::V3_0_2);
  const std::int64_t a = library.add_track({.title = "A", .path = "../a.mp3"});
  const std::int64_t b = library.add_track({.title = "B", .path = "../b.mp3"});
  const std::int64_t c = library.add_track({.title = "C", .path = "../c.mp3"});
  const std::int64_t first = library.add_playlist("First");
  const std::int64_t second = library.add_playlist("Second");
  const std::int64_t empty = library.add_playlist("Empty");
  const std::vector<std::int64_t> mine = library.add_entries(second, {c, a, b});
  // These entries reuse tracks a and b, so a read that ignored the playlist would return five
  // links instead of three.
  library.add_entries(first, {a, b});
  library.close();

  auto connection = library::open_read_only(library.main_database());
  ASSERT_TRUE(connection.ok());
  auto links = read_entity_links(*connection, second);
  ASSERT_TRUE(links.ok()) << links.error().message;
  // Sorting makes the comparison independent of the order in which rows are read. The expected
  // list relies on later entries having higher ids.
  std::sort(links->begin(), links->end(), [](const ChainLink& x, const ChainLink& y) { return x.id < y.id; });
  EXPECT_EQ(*links, (std::vector<ChainLink>{{mine[0], mine[1]}, {mine[1], mine[2]}, {mine[2], 0}}));
  auto none = read_entity_links(*connection, empty);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  EXPECT_TRUE(is_valid_chain(*none));
}

// A value that is no integer is a read error, not a link.
TEST(EntryChain, RefusesALinkThatIsNoInteger) {
  EngineLibrary library(EngineSchema::Minimal);
  // SQLite stores text that does not convert to a number as text even in an integer column, so the
  // raw insert succeeds and the failure comes at the read.
  library.db().exec("INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, membershipReference) "
                    "VALUES (7, 1, 'db', 'next', 0)");
  library.close();
  auto connection = library::open_read_only(library.main_database());
  ASSERT_TRUE(connection.ok());
  const auto links = read_entity_links(*connection, 7);
  ASSERT_FALSE(links.ok());
  EXPECT_EQ(links.error().message, "Invalid column type Text at index: 1, name: nextEntityId");
}

}  // namespace
}  // namespace vaskel::playlist

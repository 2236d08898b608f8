// The tree record: its JSON form, and trees far deeper than the call stack
// could follow level by level.
#include "library/playlist_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/json.hpp"

namespace vaskel::library {
namespace {

PlaylistTreeNode node(std::int64_t id, std::string title, std::int64_t parent, std::int64_t entries,
                      PlaylistNodes children = {}) {
  return {id, std::move(title), parent, entries, std::move(children)};
}

template <class... Nodes>
PlaylistNodes nodes(Nodes... members) {
  PlaylistNodes list;
  (list.push_back(std::move(members)), ...);
  return list;
}

// A chain of `depth` nodes, each the only child of the one before; the
// deepest one is titled `last`.
PlaylistTree chain(std::int64_t depth, const std::string& last) {
  PlaylistNodes below;
  for (std::int64_t id = depth; id >= 1; --id) {
    below = nodes(node(id, id == depth ? last : "Level", id - 1, 0, std::move(below)));
  }
  return {std::move(below), static_cast<std::uint64_t>(depth)};
}

TEST(PlaylistTree, WritesItsFieldsInOrder) {
  const PlaylistTree tree{nodes(node(3, "Peak Time", 0, 12, nodes(node(7, "Bangers", 3, 4))),
                                node(1, "Untitled", 0, 0)),
                          5};
  EXPECT_EQ(compact_json(OrderedJson(tree)),
            R"({"roots":[{"id":3,"title":"Peak Time","parentListId":0,"entryCount":12,)"
            R"("children":[{"id":7,"title":"Bangers","parentListId":3,"entryCount":4,)"
            R"("children":[]}]},{"id":1,"title":"Untitled","parentListId":0,"entryCount":0,)"
            R"("children":[]}],"playlistCount":5})");
  EXPECT_EQ(compact_json(OrderedJson(tree.roots[0].children[0])),
            R"({"id":7,"title":"Bangers","parentListId":3,"entryCount":4,"children":[]})");
  EXPECT_EQ(compact_json(OrderedJson(PlaylistTree{})), R"({"roots":[],"playlistCount":0})");
}

TEST(PlaylistTree, ComparesWholeSubtrees) {
  const auto make = [](std::string deep_title, std::int64_t count) {
    return PlaylistTree{nodes(node(1, "A", 0, 0, nodes(node(2, "B", 1, 0), node(3, deep_title, 1, count)))),
                        3};
  };
  EXPECT_EQ(make("C", 1), make("C", 1));
  EXPECT_FALSE(make("C", 1) == make("D", 1));
  EXPECT_FALSE(make("C", 1) == make("C", 2));
  const PlaylistTree shorter{nodes(node(1, "A", 0, 0, nodes(node(2, "B", 1, 0)))), 3};
  EXPECT_FALSE(make("C", 1) == shorter);
}

// Comparing, writing and dropping a tree as deep as a damaged library's
// parent chain can be costs heap, not stack.
TEST(PlaylistTree, HandlesTreesTwoHundredThousandDeep) {
  constexpr std::int64_t kDepth = 200'000;
  const PlaylistTree tree = chain(kDepth, "Bottom");
  EXPECT_TRUE(tree == chain(kDepth, "Bottom"));
  EXPECT_FALSE(tree == chain(kDepth, "Other"));

  const std::string text = compact_json(OrderedJson(tree));
  const std::string bottom =
      R"({"id":200000,"title":"Bottom","parentListId":199999,"entryCount":0,"children":[]})";
  EXPECT_NE(text.find(bottom), std::string::npos);
  EXPECT_EQ(text.substr(0, 20), R"({"roots":[{"id":1,"t)");
  EXPECT_TRUE(text.ends_with(R"(]}]}]}],"playlistCount":200000})"));

  PlaylistTree moved = chain(kDepth, "Bottom");
  moved = chain(3, "Replaced");  // the deep tree it held goes here
  EXPECT_EQ(moved, chain(3, "Replaced"));
}

}  // namespace
}  // namespace vaskel::library

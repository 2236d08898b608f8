// The playlist tree as the sidebar shows it: the visible playlists, each
// with its visible children in chain order.
//
// A damaged library can nest playlists as deep as it has rows (a parent
// chain 100,000 long is a few megabytes of m.db), so nothing here recurses
// once per level: taking a tree apart, comparing two trees and writing one
// as JSON all keep their place in a stack on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.hpp"

namespace vaskel::library {

struct PlaylistTreeNode;

// The children of one node, or the roots of a tree, in chain order.
// Move-only, so that no deep copy is made by accident; the members a vector
// of nodes would get implicitly (destruction, comparison) would recurse.
class PlaylistNodes {
 public:
  PlaylistNodes() = default;
  PlaylistNodes(PlaylistNodes&& other) noexcept;
  PlaylistNodes& operator=(PlaylistNodes&& other) noexcept;
  PlaylistNodes(const PlaylistNodes&) = delete;
  PlaylistNodes& operator=(const PlaylistNodes&) = delete;
  ~PlaylistNodes();

  void push_back(PlaylistTreeNode node);
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  const PlaylistTreeNode& operator[](std::size_t index) const;

  // Whole subtrees, field by field.
  bool operator==(const PlaylistNodes& other) const;

 private:
  // Moves the nodes below each node of `pending` into `pending` before the
  // node goes, so that no destructor meets a child with children.
  static void dismantle(std::vector<PlaylistTreeNode> pending);

  std::vector<PlaylistTreeNode> nodes_;
};

struct PlaylistTreeNode {
  std::int64_t id = 0;
  std::string title;                 // "Untitled" when NULL
  std::int64_t parent_list_id = 0;   // 0 at the top level
  std::int64_t entry_count = 0;      // entries whose track is available
  PlaylistNodes children;            // the visible children in chain order
  bool operator==(const PlaylistTreeNode&) const = default;
};

struct PlaylistTree {
  PlaylistNodes roots;               // the visible top-level playlists in chain order
  // Rows marked visible, counted over the whole table: a visible playlist
  // below a hidden one, under a missing parent or on a cycle of parents
  // counts although the tree does not show it.
  std::uint64_t playlist_count = 0;
  bool operator==(const PlaylistTree&) const = default;
};

void to_json(OrderedJson& json, const PlaylistTreeNode& node);
void to_json(OrderedJson& json, const PlaylistTree& tree);

}  // namespace vaskel::library

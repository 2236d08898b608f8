#include "library/playlist_tree.hpp"

#include <utility>

namespace vaskel::library {

namespace {

bool same_fields(const PlaylistTreeNode& a, const PlaylistTreeNode& b) {
  return a.id == b.id && a.title == b.title && a.parent_list_id == b.parent_list_id &&
         a.entry_count == b.entry_count;
}

// Every key is in place before the deep value goes in: an ordered object
// is a vector of pairs with const keys, which copies its values, children
// and all, whenever it grows.
OrderedJson node_object(const PlaylistTreeNode& node, OrderedJson children) {
  OrderedJson object = {{"id", node.id},
                        {"title", node.title},
                        {"parentListId", node.parent_list_id},
                        {"entryCount", node.entry_count},
                        {"children", nullptr}};
  object["children"] = std::move(children);
  return object;
}

// The JSON array of `list`, built depth first with an explicit stack: each
// node's object is made once its children's array is complete.
OrderedJson nodes_json(const PlaylistNodes& list) {
  struct Frame {
    const PlaylistTreeNode* owner;  // none for `list` itself
    std::size_t next = 0;
    OrderedJson done = OrderedJson::array();
  };
  std::vector<Frame> open;
  open.push_back({nullptr});
  for (;;) {
    Frame& top = open.back();
    const PlaylistNodes& members = top.owner != nullptr ? top.owner->children : list;
    if (top.next < members.size()) {
      open.push_back({&members[top.next++]});  // `top` is not used after this
      continue;
    }
    OrderedJson done = std::move(top.done);
    const PlaylistTreeNode* owner = top.owner;
    open.pop_back();
    if (open.empty()) return done;
    open.back().done.push_back(node_object(*owner, std::move(done)));
  }
}

}  // namespace

void PlaylistNodes::dismantle(std::vector<PlaylistTreeNode> pending) {
  while (!pending.empty()) {
    PlaylistTreeNode node = std::move(pending.back());
    pending.pop_back();
    for (PlaylistTreeNode& child : node.children.nodes_) pending.push_back(std::move(child));
    node.children.nodes_.clear();  // `node` now goes without anything below it
  }
}

PlaylistNodes::PlaylistNodes(PlaylistNodes&& other) noexcept : nodes_(std::move(other.nodes_)) {}

PlaylistNodes& PlaylistNodes::operator=(PlaylistNodes&& other) noexcept {
  std::vector<PlaylistTreeNode> old = std::exchange(nodes_, std::move(other.nodes_));
  dismantle(std::move(old));
  return *this;
}

PlaylistNodes::~PlaylistNodes() { dismantle(std::move(nodes_)); }

void PlaylistNodes::push_back(PlaylistTreeNode node) { nodes_.push_back(std::move(node)); }

const PlaylistTreeNode& PlaylistNodes::operator[](std::size_t index) const { return nodes_[index]; }

bool PlaylistNodes::operator==(const PlaylistNodes& other) const {
  std::vector<std::pair<const PlaylistNodes*, const PlaylistNodes*>> pending = {{this, &other}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (a->nodes_.size() != b->nodes_.size()) return false;
    for (std::size_t i = 0; i < a->nodes_.size(); ++i) {
      if (!same_fields(a->nodes_[i], b->nodes_[i])) return false;
      pending.emplace_back(&a->nodes_[i].children, &b->nodes_[i].children);
    }
  }
  return true;
}

void to_json(OrderedJson& json, const PlaylistTreeNode& node) {
  json = node_object(node, nodes_json(node.children));
}

void to_json(OrderedJson& json, const PlaylistTree& tree) {
  json = {{"roots", nullptr}, {"playlistCount", tree.playlist_count}};  // see node_object
  json["roots"] = nodes_json(tree.roots);
}

}  // namespace vaskel::library

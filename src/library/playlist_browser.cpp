#include "library/playlist_browser.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/chain_link.hpp"
#include "common/fill.hpp"
#include "library/connection.hpp"
#include "library/detail/available_tracks.hpp"
#include "library/locations.hpp"
#include "library/playlist_order.hpp"
#include "library/tables/playlist_table.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kStructureError = "Cannot read playlist structure: {}";

struct PlaylistRow {
  std::int64_t id = 0;
  std::string title;
  std::int64_t parent_list_id = 0;
  bool is_persisted = false;
  std::int64_t next_list_id = kEndOfChain;
  std::int64_t entry_count = 0;
};

Result<PlaylistRow> read_playlist_row(const Statement& statement) {
  PlaylistRow row;
  auto id = statement.integer(0);
  if (!id) return std::move(id).error();
  auto title = statement.text(1);
  if (!title) return std::move(title).error();
  auto parent = statement.integer(2);
  if (!parent) return std::move(parent).error();
  auto persisted = statement.integer(3);
  if (!persisted) return std::move(persisted).error();
  auto next = statement.integer(4);
  if (!next) return std::move(next).error();
  auto entries = statement.integer(5);
  if (!entries) return std::move(entries).error();
  return PlaylistRow{*id, std::move(*title), *parent, *persisted != 0, *next, *entries};
}

// The rows of every parent, each list in the order the rows were read;
// hidden rows included, since they hold their place in their parent's chain.
using PlaylistGroups = std::unordered_map<std::int64_t, std::vector<PlaylistRow>>;

struct PlaylistRows {
  PlaylistGroups groups;
  std::uint64_t persisted = 0;
};

Result<PlaylistRows> read_playlist_rows(const Connection& connection) {
  auto statement = prepare_playlist_browser_statement(connection);
  if (!statement) return std::move(statement).error();
  PlaylistRows rows;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::move(stepped).error();
    if (!*stepped) return rows;
    auto row = read_playlist_row(*statement);
    if (!row) return std::move(row).error();
    if (row->is_persisted) ++rows.persisted;
    rows.groups[row->parent_list_id].push_back(std::move(*row));
  }
}

// The rows of one parent's group in chain order, left-overs by descending
// id; an id held by two rows names the later one.
std::vector<const PlaylistRow*> order_child_playlists(std::int64_t parent,
                                                      const PlaylistGroups& groups) {
  const auto group = groups.find(parent);
  if (group == groups.end()) return {};
  std::vector<ChainLink> links;
  links.reserve(group->second.size());
  std::unordered_map<std::int64_t, const PlaylistRow*> by_id;
  by_id.reserve(group->second.size());
  for (const PlaylistRow& row : group->second) {
    links.push_back({row.id, row.next_list_id});
    by_id[row.id] = &row;
  }
  std::vector<const PlaylistRow*> ordered;
  ordered.reserve(links.size());
  for (const std::int64_t id : order_child_playlist_ids(links)) ordered.push_back(by_id.at(id));
  return ordered;
}

// A hidden playlist is not shown, and so nothing below it is ever visited.
// One that is already among its own ancestors is not shown again, which
// keeps the tree finite whatever the ids and parent links say.
bool is_shown(const PlaylistRow& row, const std::unordered_set<std::int64_t>& path) {
  return row.is_persisted && !path.contains(row.id);
}

// Depth first from the top level, with the open levels in a vector rather
// than on the call stack: a parent chain as deep as the table is long must
// not overflow it. Each level holds its node (none at the top) and its
// children in chain order with the next one to visit; `path` holds the ids
// of the open nodes.
PlaylistNodes build_playlist_tree(const PlaylistGroups& groups) {
  struct Level {
    std::vector<const PlaylistRow*> children;
    std::size_t next = 0;
    PlaylistTreeNode node;
  };
  std::vector<Level> open;
  open.push_back({order_child_playlists(kTopLevel, groups)});
  std::unordered_set<std::int64_t> path;
  for (;;) {
    Level& level = open.back();
    if (level.next < level.children.size()) {
      const PlaylistRow& row = *level.children[level.next++];
      if (!is_shown(row, path)) continue;
      path.insert(row.id);
      // `level` is not used after this: the push may move it.
      open.push_back({order_child_playlists(row.id, groups), 0,
                      {row.id, row.title, row.parent_list_id, row.entry_count, {}}});
      continue;
    }
    PlaylistTreeNode done = std::move(level.node);
    open.pop_back();
    if (open.empty()) return std::move(done.children);
    path.erase(done.id);
    open.back().node.children.push_back(std::move(done));
  }
}

}  // namespace

Result<Statement> prepare_playlist_browser_statement(const Connection& connection) {
  if (auto defined = detail::define_available_track(connection); !defined) return std::move(defined).error();
  return Statement::prepare(connection, kPlaylistBrowserSql);
}

Result<PlaylistTree> load_playlist_browser(const std::filesystem::path& root,
                                           const BusyBudget& budget) {
  auto database = locate_library_database(root);
  if (!database) return std::move(database).error();
  auto connection = open_read_only(*database, budget);
  if (!connection) return std::move(connection).error();
  auto rows = read_playlist_rows(*connection);
  if (!rows) return fail(fill_in(kStructureError, rows.error().message));
  return PlaylistTree{build_playlist_tree(rows->groups), rows->persisted};
}

}  // namespace vaskel::library

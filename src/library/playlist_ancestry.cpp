#include "library/playlist_ancestry.hpp"

#include <unordered_map>
#include <vector>

#include "library/tables/playlist_table.hpp"

namespace vaskel::library {

namespace {

// Levels of playlists not yet known: one on the walk being made, whose
// level waits for those above it; one whose parents never reach the top.
constexpr std::int64_t kOnWalk = 0;
constexpr std::int64_t kEndless = -1;

}  // namespace

PlaylistAncestry judge_playlist_ancestry(std::span<const ParentLink> links) {
  std::unordered_map<std::int64_t, std::int64_t> parent_of;
  parent_of.reserve(links.size());
  for (const ParentLink& link : links) parent_of[link.id] = link.parent;

  // Each playlist is walked over once: a walk up from it stops at a
  // playlist an earlier walk gave its level, so the whole tree costs one
  // step per playlist, however deep it is.
  std::unordered_map<std::int64_t, std::int64_t> level;
  level.reserve(parent_of.size());
  std::vector<std::int64_t> walk;
  PlaylistAncestry ancestry;
  for (const auto& link : parent_of) {
    std::int64_t above = 0;  // the level of where the walk stopped; 0 above the top level
    for (std::int64_t current = link.first; current != kTopLevel;) {
      const auto parent = parent_of.find(current);
      if (parent == parent_of.end()) break;  // an orphan's chain ends here
      const auto [known, first_visit] = level.try_emplace(current, kOnWalk);
      if (!first_visit) {
        // Met again on this very walk: a cycle.
        above = known->second == kOnWalk ? kEndless : known->second;
        break;
      }
      walk.push_back(current);
      current = parent->second;
    }
    // Back down: each playlist one level below the one above it.
    for (auto member = walk.rbegin(); member != walk.rend(); ++member) {
      if (above != kEndless) ++above;
      level[*member] = above;
    }
    walk.clear();
    if (above == kEndless) ancestry.cycle = true;
    if (above > kMaxPlaylistLevels) ancestry.too_deep = true;
  }
  return ancestry;
}

Result<PlaylistAncestry> read_playlist_ancestry(const Connection& connection) {
  auto statement = Statement::prepare(connection, kPlaylistParentLinksSql);
  if (!statement) return std::move(statement).error();
  std::vector<ParentLink> links;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) break;
    auto id = statement->integer(0);
    auto parent = statement->integer(1);
    if (id && parent) links.push_back({*id, *parent});
  }
  return judge_playlist_ancestry(links);
}

}  // namespace vaskel::library

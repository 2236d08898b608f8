// Whether the parent links of the playlists end at the top level, and how
// deep they nest. Engine DJ's own insert trigger on Playlist reads a
// recursive view of every playlist's ancestors (PlaylistAllParent) that has
// no end but the top level: on a playlist that is its own ancestor it never
// returns, and its work grows with the depth of every playlist. A library
// whose tree is either is not edited, so that the write never meets it; the
// playlist browser still shows what it can of such a tree.
#pragma once

#include <cstdint>
#include <span>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

// The deepest nesting an editable library may have, a top-level playlist
// being on level 1. Libraries made by Engine DJ nest a few levels; 64
// leaves ten times that room, and keeps the trigger's view, one row per
// playlist and ancestor, within 64 rows per playlist.
inline constexpr std::int64_t kMaxPlaylistLevels = 64;

// One playlist's id and parentListId (0 at the top level).
struct ParentLink {
  std::int64_t id = 0;
  std::int64_t parent = 0;
};

struct PlaylistAncestry {
  bool cycle = false;     // some playlist is its own ancestor
  bool too_deep = false;  // some playlist lies deeper than kMaxPlaylistLevels
  bool operator==(const PlaylistAncestry&) const = default;
};

// Follows every playlist's parents, in time linear in the number of links
// and without recursion. A chain ends at 0 or at a parent that names no
// playlist (an orphan, which the orphan count reports). Of two links with
// one id, the later one counts.
PlaylistAncestry judge_playlist_ancestry(std::span<const ParentLink> links);

// Reads every playlist's id and parentListId and judges them. Rows whose
// two values are not both integers are left out, as the chain rules leave
// them out. SQLite's message when the statement cannot be prepared or
// stops on an error: the tree was not seen whole.
Result<PlaylistAncestry> read_playlist_ancestry(const Connection& connection);

}  // namespace vaskel::library

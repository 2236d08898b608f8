// Adds a new visible playlist at the end of the chain of top-level
// playlists (parentListId 0, linked by nextListId, kEndOfChain on the
// tail), inside the protected transaction.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::playlist {

// The mark the old tail carries between its reservation and its link to
// the new playlist: -(1 + tail id), computed without overflow for any id.
// Engine DJ's own insert triggers mark a playlist's predecessor with
// -(1 + next) and link the row holding -1 to an appended playlist, so the
// plain -(tail id) would collide for a tail whose id is 1: the trigger
// would link the old tail itself and the guarded link would find nothing
// to change. A mark of -2 or below is never the trigger's.
std::int64_t reserved_tail_link(std::int64_t tail_id);

// On `connection`, inside an open transaction: counts the top-level
// playlists and reads their tails, refuses a chain with other than one tail
// or with any negative top-level link, reserves the tail, inserts the new
// playlist (title, parentListId 0, isPersisted 1, nextListId 0,
// lastEditTime, isExplicitlyExported 1) and links the old tail to it. With
// no top-level playlist at all the new one is inserted alone. Every update
// names the value it replaces and must change exactly one row.
//
struct AppendedPlaylist {
  std::int64_t id = 0;
  // The rows the append's own statements changed: the new playlist, and
  // the old tail's reservation and link when there was a tail.
  std::int64_t rows_changed = 0;
};

// Returns the new playlist, or the message of the failing step; the two
// refusals that end in "No changes were made." come before any write.
// Neither commits nor rolls back: on failure the caller rolls the whole
// transaction back.
Result<AppendedPlaylist> append_playlist_to_root_chain(const library::Connection& connection,
                                                       std::string_view title, std::string_view last_edit_time);

}  // namespace vaskel::playlist

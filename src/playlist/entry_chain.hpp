// The check that the entries just written form one complete list through
// nextEntityId, before the commit and after it, judged by the same rule the
// library inspection applies to every list; and the links of the top-level
// chain the new playlist joins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/chain_link.hpp"
#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::playlist {

// (id, nextEntityId) of every entry of the playlist `list_id`, in the order
// SQLite returns them; SQLite's message, or the column-type error for a
// value that is not an integer.
Result<std::vector<ChainLink>> read_entity_links(const library::Connection& connection, std::int64_t list_id);

// (id, nextListId) of every top-level playlist, in the same way.
Result<std::vector<ChainLink>> read_root_playlist_links(const library::Connection& connection);

// True for no links at all, and otherwise when every link points inside
// the list, no entry has two predecessors, there is exactly one first entry
// and the walk from it reaches every entry once and ends with kEndOfChain.
// Duplicate ids make a list invalid. The order of the links does not
// matter. Pure.
bool is_valid_chain(std::span<const ChainLink> links);

}  // namespace vaskel::playlist

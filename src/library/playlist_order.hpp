// The two rules for the linked lists an Engine DJ library keeps: the
// playlists of one parent by nextListId, the entries of one playlist by
// nextEntityId, each list ended by kEndOfChain.
//
// The validity rule is strict: one defect breaks a list, and the media
// inspection withholds editing while any list is broken. The chain order is
// tolerant: it follows the links as far as they are sound and appends every
// other member by id, so that a damaged library can still be browsed.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/chain_link.hpp"
#include "library/connection.hpp"
#include "library/tables/chain_table.hpp"

namespace vaskel::library {

// The members of every list of one table, keyed by the group value
// (parentListId or listId), each list in the order the rows were read.
using ChainGroups = std::unordered_map<std::int64_t, std::vector<ChainLink>>;

// The number of broken lists stored in `chains`. Never fails: a statement
// that cannot be prepared counts as 1, and so does a read that stops on an
// error (the lists read so far are counted too), so that the library is not
// called consistent on the strength of a read that did not finish. Rows whose
// three values are not all integers are left out of their list.
std::uint64_t count_chain_issues(const Connection& connection, const ChainTable& chains);

// The number of groups that fail is_intact_chain.
std::uint64_t count_broken_chains(const ChainGroups& groups);

// True when exactly one member is no member's successor and the links lead
// from it through every member to kEndOfChain, each member named by at most
// one link and no link pointing outside the list.
bool is_intact_chain(std::span<const ChainLink> members);

// How the members that the walk does not reach are appended.
enum class LeftoverOrder { Ascending, Descending };

// The member ids in list order: from the one head (if there is exactly one)
// along the links until a link ends, leaves the list or repeats, then every
// member not reached, sorted by id. For an intact list, exactly its order.
std::vector<std::int64_t> chain_order(std::span<const ChainLink> members, LeftoverOrder leftovers);

// Entries of one playlist: left-over ids ascending.
std::vector<std::int64_t> order_entities_by_chain(std::span<const ChainLink> members);

// Child playlists of one parent: left-over ids descending.
std::vector<std::int64_t> order_child_playlist_ids(std::span<const ChainLink> members);

}  // namespace vaskel::library

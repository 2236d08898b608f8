#include "playlist/committed_playlist.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "library/playlist_order.hpp"
#include "playlist/entry_chain.hpp"

namespace vaskel::playlist {

namespace {

// Whether the entries of one playlist form one chain in the order of their
// ids: the order in which the write inserted them.
bool is_linked_in_id_order(std::span<const ChainLink> entries) {
  if (!is_valid_chain(entries)) return false;
  const std::vector<std::int64_t> order = library::order_entities_by_chain(entries);
  return std::is_sorted(order.begin(), order.end());
}

// Whether the top-level playlists `roots` form one valid chain that holds
// `list_id`, with only playlists of higher ids behind it: made after it,
// as ids are never reused.
bool ends_with_playlist_or_later_ones(std::span<const ChainLink> roots, std::int64_t list_id) {
  if (!library::is_intact_chain(roots)) return false;
  const std::vector<std::int64_t> order = library::chain_order(roots, library::LeftoverOrder::Ascending);
  const auto at = std::find(order.begin(), order.end(), list_id);
  return at != order.end() && std::all_of(std::next(at), order.end(), [&](std::int64_t id) { return id > list_id; });
}

}  // namespace

Result<bool> holds_as_written(const library::Connection& reader, const WrittenRows& written) {
  auto same = reads_back_as_written(reader, written);
  if (!same || !*same) return same;
  auto entries = read_entity_links(reader, written.playlist_id);
  if (!entries) return std::move(entries).error();
  if (!is_linked_in_id_order(*entries)) return false;
  auto roots = read_root_playlist_links(reader);
  if (!roots) return std::move(roots).error();
  return ends_with_playlist_or_later_ones(*roots, written.playlist_id);
}

}  // namespace vaskel::playlist

// Ids grouped by keys of theirs in one flat table, by a counting sort: the
// ids of each key in ascending order, two passes over the ids and no
// allocation per key. An id may have several keys, or none.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vaskel::matching::detail {

struct IdGroups {
  std::vector<std::uint32_t> ids;
  // Of each key in `ids`, and the end: 32 bits, as the ids themselves are.
  std::vector<std::uint32_t> begin;

  std::size_t key_count() const { return begin.empty() ? 0 : begin.size() - 1; }
  std::span<const std::uint32_t> of(std::size_t key) const {
    return std::span<const std::uint32_t>(ids).subspan(begin[key], begin[key + 1] - begin[key]);
  }
};

// `keys_of(id, add)` calls `add(key)` for every key of the id, each key
// below `key_count`; it is called twice per id and must add the same keys.
template <class KeysOf>
IdGroups group_ids(std::size_t id_count, std::size_t key_count, KeysOf keys_of) {
  IdGroups groups;
  groups.begin.assign(key_count + 1, 0);
  for (std::size_t id = 0; id < id_count; ++id) {
    keys_of(id, [&](std::size_t key) { ++groups.begin[key + 1]; });
  }
  for (std::size_t k = 0; k < key_count; ++k) groups.begin[k + 1] += groups.begin[k];
  groups.ids.resize(groups.begin[key_count]);
  std::vector<std::uint32_t> filled(groups.begin.begin(), groups.begin.end() - 1);
  for (std::size_t id = 0; id < id_count; ++id) {
    keys_of(id, [&](std::size_t key) { groups.ids[filled[key]++] = static_cast<std::uint32_t>(id); });
  }
  return groups;
}

}  // namespace vaskel::matching::detail

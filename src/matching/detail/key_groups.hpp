// Equal keys grouped in one flat table: each key gets the id of its group
// (groups numbered by first appearance), each group its members in order,
// and a probe key its group. Keys are views; what they view must outlive
// the groups. One allocation per array, none per key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vaskel::matching::detail {

template <class Key, class Hash = std::hash<Key>>
class KeyGroups {
 public:
  explicit KeyGroups(std::vector<Key> keys) : keys_(std::move(keys)), group_of_(keys_.size()) {
    while ((std::size_t{1} << bits_) < 2 * keys_.size() + 2) ++bits_;
    slots_.assign(std::size_t{1} << bits_, kEmpty);
    for (std::size_t i = 0; i < keys_.size(); ++i) group_of_[i] = place(i);
    // Members by a counting sort, which keeps each group's keys in order.
    member_begin_.assign(first_.size() + 1, 0);
    for (const std::uint32_t group : group_of_) ++member_begin_[group + 1];
    for (std::size_t g = 0; g < first_.size(); ++g) member_begin_[g + 1] += member_begin_[g];
    members_.resize(keys_.size());
    std::vector<std::uint32_t> filled(member_begin_.begin(), member_begin_.end() - 1);
    for (std::size_t i = 0; i < keys_.size(); ++i) members_[filled[group_of_[i]]++] = static_cast<std::uint32_t>(i);
  }

  // Keeps only what find, key_of_group and members need, for groups kept
  // while many lines are matched: one key a group rather than a key, no
  // hash or first key kept a group, and a hash table sized by the groups;
  // group_of is gone.
  void keep_lookup_only() {
    const auto groups = static_cast<std::uint32_t>(first_.size());
    for (std::uint32_t group = 0; group < groups; ++group) {
      // A group's first key is never before it: groups go by first key.
      if (first_[group] != group) keys_[group] = std::move(keys_[first_[group]]);
    }
    keys_.resize(groups);
    keys_.shrink_to_fit();
    group_of_ = std::vector<std::uint32_t>();
    bits_ = 4;
    while ((std::size_t{1} << bits_) < 2 * std::size_t{groups} + 2) ++bits_;
    slots_.assign(std::size_t{1} << bits_, kEmpty);
    for (std::uint32_t group = 0; group < groups; ++group) {
      std::size_t slot = slot_of(hashes_[group]);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask();
      slots_[slot] = group;
    }
    first_ = std::vector<std::uint32_t>();
    hashes_ = std::vector<std::size_t>();
    lookup_only_ = true;
  }

  std::size_t group_count() const { return member_begin_.size() - 1; }
  std::uint32_t group_of(std::size_t key) const { return group_of_[key]; }
  const Key& key_of_group(std::uint32_t group) const { return keys_[lookup_only_ ? group : first_[group]]; }
  std::span<const std::uint32_t> members(std::uint32_t group) const {
    return std::span<const std::uint32_t>(members_).subspan(member_begin_[group],
                                                           member_begin_[group + 1] - member_begin_[group]);
  }

  std::optional<std::uint32_t> find(const Key& probe) const {
    const std::size_t hash = Hash{}(probe);
    for (std::size_t slot = slot_of(hash);; slot = (slot + 1) & mask()) {
      const std::uint32_t group = slots_[slot];
      if (group == kEmpty) return std::nullopt;
      if (lookup_only_ ? keys_[group] == probe : hashes_[group] == hash && keys_[first_[group]] == probe) return group;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  std::size_t mask() const { return (std::size_t{1} << bits_) - 1; }
  // Fibonacci hashing spreads even weak hashes (an integer's own value).
  std::size_t slot_of(std::size_t hash) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }

  std::uint32_t place(std::size_t key) {
    const std::size_t hash = Hash{}(keys_[key]);
    for (std::size_t slot = slot_of(hash);; slot = (slot + 1) & mask()) {
      const std::uint32_t group = slots_[slot];
      if (group == kEmpty) {
        const auto created = static_cast<std::uint32_t>(first_.size());
        slots_[slot] = created;
        first_.push_back(static_cast<std::uint32_t>(key));
        hashes_.push_back(hash);
        return created;
      }
      if (hashes_[group] == hash && keys_[first_[group]] == keys_[key]) return group;
    }
  }

  std::vector<Key> keys_;
  unsigned bits_ = 4;
  std::vector<std::uint32_t> slots_;      // group ids, kEmpty for none
  std::vector<std::uint32_t> first_;      // of each group: its first key
  std::vector<std::size_t> hashes_;       // of each group
  std::vector<std::uint32_t> group_of_;   // of each key
  std::vector<std::uint32_t> member_begin_;
  std::vector<std::uint32_t> members_;
  bool lookup_only_ = false;  // keys_ holds one key a group, in group order
};

}  // namespace vaskel::matching::detail

// Equal keys grouped: each group's members in order and found by its key,
// before and after the table keeps only what its lookups need.
#include "matching/detail/key_groups.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vaskel::matching::detail {
namespace {

TEST(KeyGroups, FindTheSameGroupsAndMembersOnceTheyKeepOnlyTheirLookups) {
  std::vector<std::uint64_t> keys;
  for (std::uint64_t i = 0; i < 5000; ++i) keys.push_back(i * i % 1711);  // repeats, out of order
  KeyGroups<std::uint64_t> groups(keys);
  std::vector<std::vector<std::uint32_t>> members(groups.group_count());
  for (std::uint32_t group = 0; group < groups.group_count(); ++group) {
    const auto of = groups.members(group);
    members[group].assign(of.begin(), of.end());
    ASSERT_FALSE(members[group].empty());
    EXPECT_EQ(groups.group_of(members[group].front()), group);
  }
  groups.keep_lookup_only();
  for (std::uint32_t group = 0; group < groups.group_count(); ++group) {
    const std::uint64_t key = keys[members[group].front()];
    EXPECT_EQ(groups.key_of_group(group), key);
    EXPECT_EQ(groups.find(key), group);
    const auto of = groups.members(group);
    EXPECT_EQ(std::vector<std::uint32_t>(of.begin(), of.end()), members[group]);
    for (const std::uint32_t member : of) EXPECT_EQ(keys[member], key);
  }
  EXPECT_FALSE(groups.find(1711).has_value());
}

}  // namespace
}  // namespace vaskel::matching::detail

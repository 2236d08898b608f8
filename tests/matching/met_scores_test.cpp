#include "matching/detail/met_scores.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace vaskel::matching::detail {
namespace {

// Line after line of random ids, many of them crowded into few slots,
// against a plain map: what was met is found with its scores, what was
// not is not, and a cleared set has forgotten everything.
TEST(MetScores, FindsWhatTheLineMetAndForgetsItWhenCleared) {
  std::mt19937 random(20261217);
  MetScores<int> met;
  for (int line = 0; line < 300; ++line) {
    met.clear();
    std::map<std::uint32_t, int> expected;
    const std::size_t ids = random() % (line % 10 == 0 ? 2000 : 40);
    // Multiples of a large power of two share their low bits.
    const std::uint32_t spread = line % 3 == 0 ? 1u << 20 : 1u;
    for (std::size_t k = 0; k < ids; ++k) {
      const std::uint32_t id = static_cast<std::uint32_t>(random() % 500) * spread;
      const auto [scores, first] = met.meet(id);
      ASSERT_EQ(first, !expected.contains(id));
      if (first) {
        EXPECT_EQ(scores, 0);
      }
      scores = static_cast<int>(k);
      expected[id] = static_cast<int>(k);
    }
    for (std::uint32_t probe = 0; probe < 500; ++probe) {
      const std::uint32_t id = probe * spread;
      const int* scores = met.find(id);
      const auto wanted = expected.find(id);
      ASSERT_EQ(scores != nullptr, wanted != expected.end()) << "line " << line << ", id " << id;
      if (scores) {
        EXPECT_EQ(*scores, wanted->second);
      }
    }
  }
}

}  // namespace
}  // namespace vaskel::matching::detail

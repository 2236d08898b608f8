/*
 * Checks the fast edit-distance forms and the bounds built around them against slower, plainer
 * answers. Fixed pairs with known distances come first, then random texts where
 * levenshtein_distance serves as the reference, and last a full scan that confirms the distance
 * limit derived from a similarity threshold.
 */
#include "matching/detail/levenshtein.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "matching/detail/prepared_forms.hpp"
#include "matching/detail/similarity_formulas.hpp"

namespace vaskel::matching::detail {
namespace {

TEST(LevenshteinDistance, CountsEditsInCodePoints) {
  const struct {
    std::u32string a, b;
    std::size_t distance;
  } cases[] = {
      {U"", U"", 0},          {U"abc", U"", 3},          {U"kitten", U"sitting", 3},
      {U"flaw", U"lawn", 2},  {U"日本", U"日本語", 1},     {U"abc", U"cab", 2},
      {U"aaaa", U"aa", 2},    {U"\U0001F3B5x", U"x", 1},
  };
  for (const auto& c : cases) {
    // Labels a failure by both lengths in code points: kitten and sitting give 607.
    SCOPED_TRACE(c.a.size() * 100 + c.b.size());
    EXPECT_EQ(levenshtein_distance(c.a, c.b), c.distance);
    EXPECT_EQ(levenshtein_distance(c.b, c.a), c.distance);
    // A pattern is built only from a text that is not empty, here and in the random test.
    if (!c.a.empty()) {
      const BitParallelPattern pattern(c.a);
      EXPECT_EQ(pattern.distance(c.b), c.distance);
      EXPECT_EQ(pattern.distance_within(c.b, c.distance), c.distance);
      // At distance 0 the unsigned subtraction would wrap to a huge limit instead of asking for
      // one edit fewer.
      if (c.distance > 0) {
        EXPECT_EQ(pattern.distance_within(c.b, c.distance - 1), std::nullopt);
      }
    }
    EXPECT_EQ(levenshtein_within(c.a, c.b, c.distance), c.distance);
    if (c.distance > 0) {
      EXPECT_EQ(levenshtein_within(c.a, c.b, c.distance - 1), std::nullopt);
    }
  }
}

// The fast forms and the histogram bound against the plain table on random
// texts from a tiny alphabet (many near matches) with letters outside ASCII.
TEST(LevenshteinDistance, FastFormsAgreeWithThePlainTable) {
  const std::u32string alphabet = U"abcá日\U0001F3B5 ";
  std::mt19937 random(20240611);
  const auto text = [&](std::size_t max_length) {
    std::u32string out(std::uniform_int_distribution<std::size_t>(0, max_length)(random), U' ');
    for (char32_t& c : out) c = alphabet[random() % alphabet.size()];
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    // Every tenth round draws texts of up to 90 code points, the others up to 24.
    const std::u32string a = text(round % 10 == 0 ? 90 : 24);
    const std::u32string b = text(round % 10 == 0 ? 90 : 24);
    const std::size_t expected = levenshtein_distance(a, b);
    // Limits run from 0 to 29, so both outcomes are met: a distance within the limit and none.
    const std::size_t bound = random() % 30;
    ASSERT_EQ(levenshtein_within(a, b, bound),
              expected <= bound ? std::optional<std::size_t>(expected) : std::nullopt);
    // The larger surplus of characters, bucket by bucket, never exceeds it.
    const Histogram x = histogram_of(a), y = histogram_of(b);
    // One edit lowers either surplus by at most one, and a substitution can lower both at once.
    // The larger surplus is therefore a lower bound, while their sum would not be: one
    // substitution turns "a" into "b", yet each side has a surplus of one if the letters fall in
    // different buckets.
    std::size_t a_over_b = 0, b_over_a = 0;
    for (std::size_t i = 0; i < Histogram::kBuckets; ++i) {
      a_over_b += x.count(i) > y.count(i) ? x.count(i) - y.count(i) : 0;
      b_over_a += y.count(i) > x.count(i) ? y.count(i) - x.count(i) : 0;
    }
    ASSERT_EQ(distance_lower_bound(x, y), std::max(a_over_b, b_over_a));
    ASSERT_LE(distance_lower_bound(x, y), expected);
    if (!a.empty() && a.size() <= BitParallelPattern::kMaxLength) {
      ASSERT_EQ(BitParallelPattern(a).distance(b), expected);
      ASSERT_EQ(BitParallelPattern(a).distance_within(b, bound),
                expected <= bound ? std::optional<std::size_t>(expected) : std::nullopt);
    }
  }
}

TEST(LargestDistanceReaching, IsTheLastDistanceThatKeepsTheThreshold) {
  for (const double threshold : {0.55, 0.70, 0.90, 0.92, 1.0, 0.0}) {
    for (std::size_t longest = 1; longest <= 400; ++longest) {
      // Stays -1 if no distance reaches the threshold, which is why the type is signed.
      std::ptrdiff_t expected = -1;
      for (std::size_t d = 0; d <= longest; ++d) {
        // Uses the same floating-point formula and keeps the last distance that passes, so the
        // direct calculation must agree even where rounding decides the edge.
        if (similarity_from_distance(d, longest) >= threshold) expected = static_cast<std::ptrdiff_t>(d);
      }
      ASSERT_EQ(largest_distance_reaching(threshold, longest), expected)
          << threshold << " over " << longest;
    }
  }
}

}  // namespace
}  // namespace vaskel::matching::detail

/*
 * Checks that a second candidate offered under a key replaces the first only with a higher score
 * or, on equal scores, a higher title value, and that draining empties the collection.
 */
#include "matching/detail/candidates.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vaskel::matching::detail {
namespace {

TEST(KeepBestCandidate, KeepsTheHigherScoreThenTheHigherTitle) {
  const struct {
    std::string name;
    ScoredCandidate stored;
    ScoredCandidate offered;
    ScoredCandidate kept;
  } cases[] = {
      // Tags 0.75 / 0.80 score 0.78; the file name's 1.0 / 0.70 score 0.82.
      {"higher score replaces", {0, 0.75, 0.80}, {1, 1.0, 0.70}, {1, 1.0, 0.70}},
      {"lower score is dropped", {0, 1.0, 0.70}, {1, 0.75, 0.80}, {0, 1.0, 0.70}},
      // 0.6 x 1.0 + 0.4 x 0.5 = 0.8 = 0.6 x 0.6 + 0.4 x 1.1: equal scores
      // of different splits.
      {"equal score, higher title stays", {0, 0.5, 1.0}, {1, 1.0, 2.0 / 3.0}, {0, 0.5, 1.0}},
      {"equal score, higher title replaces", {0, 1.0, 2.0 / 3.0}, {1, 0.5, 1.0}, {1, 0.5, 1.0}},
      {"full tie keeps the stored one", {0, 0.9, 0.9}, {1, 0.9, 0.9}, {0, 0.9, 0.9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BestCandidates best;
    keep_best_candidate(best, 7, c.stored);
    keep_best_candidate(best, 7, c.offered);
    // A weak candidate under another key must neither compete with key 7 nor get lost, hence the
    // two entries expected.
    keep_best_candidate(best, 8, {5, 0.1, 0.1});
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best.at(7), c.kept);
    std::vector<ScoredCandidate> drained = drain_candidates(best);
    EXPECT_TRUE(best.empty());
    EXPECT_EQ(drained.size(), 2u);
    // Searched for, not indexed: the order of the drained candidates is left open.
    EXPECT_TRUE(std::find(drained.begin(), drained.end(), c.kept) != drained.end());
  }
}

TEST(CandidateScore, IsTheTitleProductPlusTheArtistProduct) {
  // Doubles are compared exactly here, so the expected sum is written out with the same two
  // products.
  EXPECT_EQ(candidate_score(0.75, 0.80), 0.6 * 0.80 + 0.4 * 0.75);
  EXPECT_EQ(candidate_score(1.0, 1.0), 1.0);
  // Both come to 0.8 and must be the same double, or the tie cases above would never reach the
  // title comparison.
  EXPECT_EQ(candidate_score(0.5, 1.0), candidate_score(1.0, 2.0 / 3.0));
}

}  // namespace
}  // namespace vaskel::matching::detail

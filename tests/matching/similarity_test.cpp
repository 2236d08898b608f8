/*
 * Checks four text similarity scores, where 1.0 stands for equal after normalisation and 0.0 for
 * nothing in common. Each test hands a table of text pairs and one scoring function to
 * expect_scores, which calls the function in both orders and compares the doubles exactly. The
 * expected values are written as fractions to show how a score is made up.
 */
#include "matching/similarity.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace vaskel::matching {
namespace {

struct ScoreCase {
  std::string a;
  std::string b;
  double expected;
};

// Every expected value is the exact double of its fraction.
void expect_scores(std::span<const ScoreCase> cases,
                   double (*score)(std::string_view, std::string_view)) {
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE("'" + c.a + "' / '" + c.b + "'");
    EXPECT_EQ(score(c.a, c.b), c.expected);
    EXPECT_EQ(score(c.b, c.a), c.expected);  // every score is symmetric
  }
}

TEST(CharSimilarity, IsOneMinusTheEditDistanceShare) {
  // The edit distance is divided by the longer normalised length: "kitten" to "sitting" takes 3
  // edits over 7 characters.
  const ScoreCase cases[] = {
      {"abc", "abd", 1.0 - 1.0 / 3.0},
      {"Ünïcode", "unicode", 1.0},
      {"a", "", 0.0},
      {"", "", 1.0},
      {"?!", "--", 1.0},  // both normalise to the empty text
      {"Kitten", "sitting", 1.0 - 3.0 / 7.0},
      {"Rock/Pop", "rock pop", 1.0},
      {"žltý", "zlty", 1.0},
      {"日本", "日本語", 1.0 - 1.0 / 3.0},  // code points, not bytes
      {"abc", "xyz", 0.0},
  };
  expect_scores(cases, char_similarity);
}

TEST(WordDiceSimilarity, CountsDistinctWords) {
  // Twice the shared words over the sum of both distinct word counts: "a b" and "b c" give 2 * 1 /
  // (2 + 2) = 0.5. Two empty texts score 0.0 here, but 1.0 by characters.
  const ScoreCase cases[] = {
      {"a b", "b c", 0.5},
      {"a a", "a", 1.0},
      {"", "a", 0.0},
      {"", "", 0.0},
      {"One Two Three", "three, two!", 2.0 * 2.0 / 5.0},
      {"Café", "cafe", 1.0},
  };
  expect_scores(cases, word_dice_similarity);
}

TEST(TitleScore, TakesTheBestOfTitlesAndCores) {
  // For "Blue Monday '88" the words win: 2 * 2 / (3 + 2) = 0.8 against 1 - 3 / 14 by characters.
  const ScoreCase cases[] = {
      {"Song - Radio Edit", "Song", 1.0},
      {"Radio Edit", "Club Mix", 1.0},  // both cores empty
      {"Song (Extended Mix)", "Song [Radio Edit]", 1.0},
      {"Blue Monday", "Blue Tuesday", 1.0 - 4.0 / 12.0},  // characters beat the words' 0.5
      {"Blue Monday '88", "Blue Monday", 2.0 * 2.0 / 5.0},
      {"Abc", "Abd", 1.0 - 1.0 / 3.0},
      {"", "", 1.0},
  };
  expect_scores(cases, title_score);
}

TEST(ArtistSimilarity, TakesTheBetterOfCharactersAndWordOverlap) {
  // Word overlap divides by the smaller word count, so "A B C" and "C D" give 1 / 2, where the
  // Dice formula would give 0.4.
  const ScoreCase cases[] = {
      {"Alpha Beta", "Alpha Beta feat. Gamma Delta", 1.0},
      {"Feat.", "ft", 1.0},  // both empty after the featuring words go
      {"Feat.", "Someone", 0.0},
      {"Daft Punk", "Daft Punks", 1.0 - 1.0 / 10.0},
      {"Daft Punk", "Punk Rockers", 0.5},
      {"Bjork", "Björk", 1.0},
      {"A B C", "C D", 0.5},
  };
  expect_scores(cases, artist_similarity);
}

}  // namespace
}  // namespace vaskel::matching

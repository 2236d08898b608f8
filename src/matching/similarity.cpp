/*
 * Scores how alike two titles or artists are, by edit distance over characters and by shared
 * distinct words. The title and artist scores reduce their texts to a core or an artist form first
 * and keep the highest of the scores, so one strong measure is enough.
 */
#include "matching/similarity.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "matching/detail/code_points.hpp"
#include "matching/detail/levenshtein.hpp"
#include "matching/detail/similarity_formulas.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching {

namespace {

using WordSet = std::unordered_set<std::string_view>;

// The set holds views into the given text, so the caller must keep that string alive; the callers
// below name their normal forms for this reason.
WordSet distinct_words(std::string_view normal_form) {
  const std::vector<std::string_view> words = detail::normal_words(normal_form);
  return WordSet(words.begin(), words.end());
}

std::size_t common_count(const WordSet& a, const WordSet& b) {
  // Walks the smaller set and probes the larger; the count is the same either way.
  const WordSet& smaller = a.size() <= b.size() ? a : b;
  const WordSet& larger = a.size() <= b.size() ? b : a;
  return static_cast<std::size_t>(
      std::count_if(smaller.begin(), smaller.end(), [&](std::string_view w) { return larger.contains(w); }));
}

double char_similarity_of_normal_forms(std::string_view a, std::string_view b) {
  if (a == b) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  // Distance and length both count code points, so a letter of several bytes is one edit. "kitten"
  // and "sitting" differ by 3 over 7, giving about 0.57.
  const std::u32string x = detail::code_points(a);
  const std::u32string y = detail::code_points(b);
  return detail::similarity_from_distance(detail::levenshtein_distance(x, y),
                                          std::max(x.size(), y.size()));
}

}  // namespace

double char_similarity(std::string_view a, std::string_view b) {
  return char_similarity_of_normal_forms(normalize_text(a), normalize_text(b));
}

double word_dice_similarity(std::string_view a, std::string_view b) {
  const std::string x = normalize_text(a);
  const std::string y = normalize_text(b);
  const WordSet words_a = distinct_words(x);
  const WordSet words_b = distinct_words(y);
  if (words_a.empty() || words_b.empty()) return 0.0;
  // "one more time" and "one time" share 2 words of 3 and 2: 2 * 2 / 5 = 0.8.
  return detail::dice_from_counts(common_count(words_a, words_b), words_a.size(), words_b.size());
}

double title_score(std::string_view a, std::string_view b) {
  const std::string core_a = title_core(a);
  const std::string core_b = title_core(b);
  // "Intro (Extended Mix)" against "Intro" gets 0.5 from the words of the full titles, but both
  // cores are "intro", so the result is 1.0.
  return std::max({char_similarity(a, b), word_dice_similarity(a, b),
                   char_similarity(core_a, core_b), word_dice_similarity(core_a, core_b)});
}

double artist_similarity(std::string_view a, std::string_view b) {
  const std::string artist_a = normalize_artist(a);
  const std::string artist_b = normalize_artist(b);
  const double characters = char_similarity(artist_a, artist_b);
  const WordSet words_a = distinct_words(artist_a);
  const WordSet words_b = distinct_words(artist_b);
  // "Daft Punk feat. Pharrell" against "Daft Punk" shares both words of the shorter name, so it
  // scores 1.0 where the characters give 0.5.
  const double overlap =
      words_a.empty() || words_b.empty()
          ? 0.0
          : detail::overlap_from_counts(common_count(words_a, words_b), words_a.size(), words_b.size());
  return std::max(characters, overlap);
}

}  // namespace vaskel::matching

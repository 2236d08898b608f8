#include "matching/detail/prepared_forms.hpp"

#include <algorithm>

#include "matching/detail/code_points.hpp"
#include "matching/detail/similarity_formulas.hpp"

namespace vaskel::matching::detail {

namespace {

std::vector<std::uint32_t> sorted_distinct(std::vector<std::uint32_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::size_t common_count(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t common = 0;
  auto x = a.begin();
  auto y = b.begin();
  while (x != a.end() && y != b.end()) {
    if (*x < *y) {
      ++x;
    } else if (*y < *x) {
      ++y;
    } else {
      ++common;
      ++x;
      ++y;
    }
  }
  return common;
}

}  // namespace

std::uint32_t WordIds::intern(std::string_view word) {
  const auto found = ids_.find(word);
  if (found != ids_.end()) return found->second;
  const std::uint32_t id = size();
  ids_.emplace(std::string(word), id);
  return id;
}

std::optional<std::uint32_t> WordIds::find(std::string_view word) const {
  const auto found = ids_.find(word);
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

PreparedForm prepare_catalog_form(std::string_view normal_form, std::string_view word_form,
                                  WordIds& ids) {
  std::vector<std::uint32_t> words;
  for (std::string_view word : normal_words(word_form)) words.push_back(ids.intern(word));
  return {code_points(normal_form), sorted_distinct(std::move(words))};
}

PreparedForm prepare_request_form(std::string_view normal_form, std::string_view word_form,
                                  const WordIds& ids) {
  std::vector<std::string_view> unknown;
  std::vector<std::uint32_t> words;
  for (std::string_view word : normal_words(word_form)) {
    if (const auto id = ids.find(word)) {
      words.push_back(*id);
      continue;
    }
    const auto seen = std::find(unknown.begin(), unknown.end(), word);
    words.push_back(ids.size() + static_cast<std::uint32_t>(seen - unknown.begin()));
    if (seen == unknown.end()) unknown.push_back(word);
  }
  return {code_points(normal_form), sorted_distinct(std::move(words))};
}

RequestForm::RequestForm(PreparedForm form) : form_(std::move(form)) {
  if (!form_.chars.empty() && form_.chars.size() <= BitParallelPattern::kMaxLength) {
    pattern_.emplace(form_.chars);
  }
}

std::optional<std::size_t> RequestForm::distance_within(const std::u32string& other,
                                                        std::size_t bound) const {
  if (!pattern_) return levenshtein_within(form_.chars, other, bound);
  const std::size_t distance = pattern_->distance(other);
  if (distance > bound) return std::nullopt;
  return distance;
}

std::optional<double> char_similarity_reaching(const RequestForm& request, const PreparedForm& other,
                                               double threshold) {
  const std::u32string& a = request.form().chars;
  const std::u32string& b = other.chars;
  double value = 1.0;
  if (a == b) {
    value = 1.0;
  } else if (a.empty() || b.empty()) {
    value = 0.0;
  } else {
    const std::size_t longest = std::max(a.size(), b.size());
    const std::ptrdiff_t bound = largest_distance_reaching(threshold, longest);
    // The length difference is a lower bound of the distance.
    const std::size_t length_difference = longest - std::min(a.size(), b.size());
    if (bound < 0 || length_difference > static_cast<std::size_t>(bound)) return std::nullopt;
    const auto distance = request.distance_within(b, static_cast<std::size_t>(bound));
    if (!distance) return std::nullopt;
    value = similarity_from_distance(*distance, longest);
  }
  if (value < threshold) return std::nullopt;
  return value;
}

double dice_similarity(const PreparedForm& a, const PreparedForm& b) {
  if (a.words.empty() || b.words.empty()) return 0.0;
  return dice_from_counts(common_count(a.words, b.words), a.words.size(), b.words.size());
}

std::optional<double> title_score_reaching(const RequestTitle& request, const PreparedTitle& other,
                                           double threshold) {
  // Equal normal forms score 1.0, the most any part can give.
  if (request.full.form().chars == other.full.chars || request.core.form().chars == other.core.chars) {
    return 1.0 >= threshold ? std::optional<double>(1.0) : std::nullopt;
  }
  std::optional<double> best;
  const auto offer = [&](double value) {
    if (value >= threshold && (!best || value > *best)) best = value;
  };
  offer(dice_similarity(request.full.form(), other.full));
  offer(dice_similarity(request.core.form(), other.core));
  // A character score matters only when it could beat the best so far.
  if (const auto value = char_similarity_reaching(request.full, other.full, best.value_or(threshold))) {
    offer(*value);
  }
  if (const auto value = char_similarity_reaching(request.core, other.core, best.value_or(threshold))) {
    offer(*value);
  }
  return best;
}

ArtistScores artist_scores_reaching(const RequestForm& request, const PreparedForm& other,
                                    double threshold) {
  ArtistScores scores;
  scores.characters = char_similarity_reaching(request, other, threshold);
  const PreparedForm& mine = request.form();
  const double overlap = mine.words.empty() || other.words.empty()
                             ? 0.0
                             : overlap_from_counts(common_count(mine.words, other.words),
                                                   mine.words.size(), other.words.size());
  if (scores.characters) {
    scores.similarity = std::max(*scores.characters, overlap);
  } else if (overlap >= threshold) {
    scores.similarity = overlap;
  }
  return scores;
}

}  // namespace vaskel::matching::detail

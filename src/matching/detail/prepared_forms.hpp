// The similarity scores of the matching on texts normalised once per call:
// normal forms as code points with the ids of their distinct words. Each
// score here is asked for with a threshold and is exact whenever it reaches
// it; below it only "below" is known, which is all the matcher's admission
// rules need. The values equal those of the plain functions bit for bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matching/detail/levenshtein.hpp"

namespace vaskel::matching::detail {

// Ids of the words of one call's catalog texts.
class WordIds {
 public:
  std::uint32_t intern(std::string_view word);
  std::optional<std::uint32_t> find(std::string_view word) const;
  std::uint32_t size() const { return static_cast<std::uint32_t>(ids_.size()); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
};

struct PreparedForm {
  std::u32string chars;              // the normal form, as code points
  std::vector<std::uint32_t> words;  // ids of its distinct words, ascending
  bool operator==(const PreparedForm&) const = default;
};

// `normal_form` gives the characters, the words of `word_form` (a normal
// form too) the word ids. They differ only for artists, whose character
// score normalises the artist form once more.
PreparedForm prepare_catalog_form(std::string_view normal_form, std::string_view word_form,
                                  WordIds& ids);
// A requested text's form: words the catalog never uses get ids of their own.
PreparedForm prepare_request_form(std::string_view normal_form, std::string_view word_form,
                                  const WordIds& ids);

// A requested form, compared with many catalog forms.
class RequestForm {
 public:
  explicit RequestForm(PreparedForm form);
  const PreparedForm& form() const { return form_; }
  // The edit distance to `other` when it is at most `bound`.
  std::optional<std::size_t> distance_within(const std::u32string& other, std::size_t bound) const;

 private:
  PreparedForm form_;
  std::optional<BitParallelPattern> pattern_;  // when 1 to 64 code points long
};

// char_similarity of the two texts, when at least `threshold`.
std::optional<double> char_similarity_reaching(const RequestForm& request, const PreparedForm& other,
                                               double threshold);

// word_dice_similarity of the two texts.
double dice_similarity(const PreparedForm& a, const PreparedForm& b);

// A title's form and the form of its title_core.
struct PreparedTitle {
  PreparedForm full;
  PreparedForm core;
};

struct RequestTitle {
  RequestForm full;
  RequestForm core;
};

// title_score of the two titles, when at least `threshold`.
std::optional<double> title_score_reaching(const RequestTitle& request, const PreparedTitle& other,
                                           double threshold);

// An artist's form: the characters of normalize_text of its normalize_artist
// form, the words of its normalize_artist form.
struct ArtistScores {
  std::optional<double> similarity;  // artist_similarity, when at least the threshold
  std::optional<double> characters;  // its character part, when at least the threshold
};

ArtistScores artist_scores_reaching(const RequestForm& request, const PreparedForm& other,
                                    double threshold);

}  // namespace vaskel::matching::detail

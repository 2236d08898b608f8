// The similarity scores of the matching on texts normalised once per call:
// normal forms as code points, the ids of their distinct words and a
// character histogram, kept in contiguous tables. Each score here is asked
// for with a threshold and is exact whenever it reaches it; below it only
// "below" is known, which is all the matcher's admission rules need. The
// values equal those of the plain functions bit for bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/text_blocks.hpp"
#include "matching/detail/id_groups.hpp"
#include "matching/detail/levenshtein.hpp"

namespace vaskel::matching::detail {

// Ids of the words of one call's catalog forms, in one flat table. Each
// word's text is its own copy: the forms it came from go once their tables
// are laid out.
class WordIds {
 public:
  WordIds() : slots_(1024, kEmpty) {}
  std::uint32_t intern(std::string_view word);
  std::optional<std::uint32_t> find(std::string_view word) const;
  std::uint32_t size() const { return static_cast<std::uint32_t>(words_.size()); }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::size_t slot_of(std::size_t hash) const;
  void grow();

  library::TextBlocks texts_;
  std::vector<std::string_view> words_;  // by id, views of texts_
  std::vector<std::size_t> hashes_;      // by id
  std::vector<std::uint32_t> slots_;     // ids, kEmpty for none; a power of two long
};

// Code points counted in 32 buckets (saturating): the counts of two texts
// bound their edit distance from below. Four bits a count: a form's
// histogram was a third of its table, and a bucket rarely holds more than
// 15 of a title's code points (a saturated count only weakens the bound).
class Histogram {
 public:
  static constexpr std::size_t kBuckets = 32;
  static constexpr std::uint8_t kMostCounted = 15;
  std::size_t count(std::size_t bucket) const { return (nibbles_[bucket % 16] >> (bucket / 16 * 4)) & 0x0F; }
  std::size_t total() const { return total_; }
  const std::array<std::uint8_t, 16>& nibbles() const { return nibbles_; }

 private:
  friend Histogram histogram_from(const std::array<std::uint8_t, kBuckets>& counts);
  std::array<std::uint8_t, 16> nibbles_{};  // bucket i low, bucket i + 16 high
  std::uint16_t total_ = 0;                 // of the counts
};

Histogram histogram_of(std::u32string_view text);
Histogram histogram_of(std::span<const std::uint8_t> text);

// max(surplus of a over b, surplus of b over a), bucket by bucket: every
// edit removes at most one surplus on each side.
std::size_t distance_lower_bound(const Histogram& a, const Histogram& b);

// A normal form's code points: a byte each when all are below 256, as
// nearly every catalog form's are, else four.
class FormChars {
 public:
  FormChars(std::u32string_view wide) : data_(wide.data()), size_(wide.size()), wide_(true) {}
  FormChars(std::span<const std::uint8_t> narrow) : data_(narrow.data()), size_(narrow.size()), wide_(false) {}
  std::size_t size() const { return size_; }
  // visit(std::u32string_view) or visit(std::span<const std::uint8_t>).
  template <class Visit>
  decltype(auto) visit(Visit visit) const {
    if (wide_) return visit(std::u32string_view(static_cast<const char32_t*>(data_), size_));
    return visit(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data_), size_));
  }

 private:
  const void* data_;
  std::size_t size_;
  bool wide_;
};

struct FormView {
  FormChars chars;                       // the normal form, as code points
  std::span<const std::uint32_t> words;  // ids of its distinct words, ascending
  const Histogram* histogram = nullptr;
};

// The word ids of every form, one form after the other; form i's start at
// begin[i], and begin ends with the total.
struct FormWords {
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> begin;
};

// Many catalog forms in a few arrays, built on several threads. The forms
// lie in the arrays by length, so that a scan of a range of lengths reads
// memory in order, and a form's id is its place: no table from the
// caller's numbers to the places is kept.
class FormTable {
 public:
  FormTable() = default;
  // Form i: the characters of normal_forms[i], and the distinct ones of its
  // word ids, which are below `word_count`. Takes the forms and their words,
  // which go once copied, before the table's word index is grouped.
  FormTable(std::vector<std::string_view> normal_forms, FormWords words, std::uint32_t word_count,
            std::size_t workers);
  // Of each of the caller's forms, its id here: taken once, to number
  // whatever refers to the forms.
  std::vector<std::uint32_t> take_ids() { return std::move(id_of_); }

  std::size_t size() const { return entries_.size(); }
  FormView operator[](std::uint32_t id) const {
    const Entry& entry = entries_[id];
    const std::span<const std::uint32_t> words(words_.data() + entry.words_begin, entry.words_size);
    if (entry.wide) {
      return {std::u32string_view(wide_chars_.data() + entry.chars_begin, entry.chars_size), words,
              &histograms_[id]};
    }
    return {std::span<const std::uint8_t>(narrow_chars_.data() + entry.chars_begin, entry.chars_size), words,
            &histograms_[id]};
  }

  // Visits (id, form) of the forms of `low` to `high` code points, shortest
  // first.
  template <class Visit>
  void for_each_with_lengths(std::size_t low, std::size_t high, Visit visit) const {
    if (length_begin_.empty()) return;
    const std::size_t lengths = length_begin_.size() - 1;
    if (low >= lengths || low > high) return;
    high = std::min(high, lengths - 1);
    for (std::uint32_t id = length_begin_[low]; id < length_begin_[high + 1]; ++id) visit(id, (*this)[id]);
  }
  // The most distinct words of any form.
  std::size_t most_words() const { return most_words_; }
  // The ids of the forms of `words` distinct words that have the word.
  std::span<const std::uint32_t> with_word(std::uint32_t word, std::size_t words) const;

 private:
  // Offsets of 32 bits: 2^32 code points would take 16 GB of forms.
  struct Entry {
    std::uint32_t chars_begin = 0;  // in wide_chars_ or narrow_chars_
    std::uint32_t words_begin = 0;
    std::uint32_t chars_size : 31 = 0;
    std::uint32_t wide : 1 = 0;
    std::uint32_t words_size = 0;
  };

  // By id:
  std::vector<Entry> entries_;
  std::vector<Histogram> histograms_;
  // The forms' code points, a byte each where they fit: four bytes for
  // every code point were the largest part of the table.
  std::vector<std::uint8_t> narrow_chars_;
  std::vector<char32_t> wide_chars_;
  std::vector<std::uint32_t> words_;  // each form's distinct ids first, then unused room
  std::vector<std::uint32_t> length_begin_;  // the first id of each length in code points, and the end
  IdGroups by_word_;                         // ids by word, each word's by their number of words
  std::vector<std::uint32_t> id_of_;         // until taken
  std::size_t most_words_ = 0;
};

// A requested form, compared with many catalog forms. Words the catalog
// never uses get ids of their own.
class RequestForm {
 public:
  RequestForm(std::string_view normal_form, std::string_view word_form, const WordIds& ids);
  FormView view() const { return {std::u32string_view(chars_), words_, &histogram_}; }
  std::u32string_view chars() const { return chars_; }
  // The edit distance to `other` (a FormChars' view) when it is at most
  // `bound`.
  template <class Text>
  std::optional<std::size_t> distance_within(const Text& other, std::size_t bound) const;

 private:
  std::u32string chars_;
  std::vector<std::uint32_t> words_;
  Histogram histogram_;
  std::optional<BitParallelPattern> pattern_;  // when 1 to 64 code points long
};

// The largest edit distance at which a text of each length keeps a
// character similarity of at least the threshold: the comparisons below
// stay in integers until a similarity is known to count.
class DistanceLimits {
 public:
  explicit DistanceLimits(double threshold);
  double threshold() const { return threshold_; }
  // -1 when no distance reaches the threshold.
  std::ptrdiff_t at(std::size_t longest) const;

 private:
  double threshold_;
  std::vector<std::ptrdiff_t> limits_;  // for the common lengths
};

// char_similarity of the two texts, when at least the limits' threshold.
std::optional<double> char_similarity_reaching(const RequestForm& request, FormView other,
                                               const DistanceLimits& limits);

// word_dice_similarity of the two texts.
double dice_similarity(FormView a, FormView b);

// A requested title's form and the form of its title_core.
struct RequestTitle {
  RequestForm full;
  RequestForm core;
};

}  // namespace vaskel::matching::detail

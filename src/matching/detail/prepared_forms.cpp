/*
 * Turns texts into comparable forms and scores a request against them. WordIds first numbers the
 * catalog's words; FormTable then lays the catalog's forms out by length and indexes them by word,
 * while a RequestForm looks its own words up in the same WordIds. Character similarity goes from
 * cheap to costly: equality, length difference, histogram bound, and only then the edit distance,
 * each step cut off by the limit that DistanceLimits gives for the longer text. Word similarity
 * merges two sorted id lists, so both kinds of form keep their word ids ascending and distinct.
 */
#include "matching/detail/prepared_forms.hpp"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "matching/detail/code_points.hpp"
#include "matching/detail/parallel_for.hpp"
#include "matching/detail/similarity_formulas.hpp"

namespace vaskel::matching::detail {

namespace {

void sort_distinct(std::vector<std::uint32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Merges the two lists in one pass, which is right only when both are ascending without repeats:
// {1, 4, 7} and {4, 7, 9} have 2 in common.
std::size_t common_count(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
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

// The mask stands in for a modulo and needs a power-of-two table, which doubling from 1024 keeps.
std::size_t WordIds::slot_of(std::size_t hash) const {
  return static_cast<std::size_t>(static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
}

// Places every id anew from its stored hash, without reading the words. No comparison is needed,
// since the ids already stand for different words.
void WordIds::grow() {
  slots_.assign(slots_.size() * 2, kEmpty);
  for (std::uint32_t id = 0; id < size(); ++id) {
    std::size_t slot = slot_of(hashes_[id]);
    while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = id;
  }
}

std::uint32_t WordIds::intern(std::string_view word) {
  const std::size_t hash = std::hash<std::string_view>{}(word);
  std::size_t slot = slot_of(hash);
  // Linear probing: an empty slot ends the search and is also where a new word goes. The stored
  // hash is compared first, so that the text is read only on a likely match.
  for (; slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
    const std::uint32_t id = slots_[slot];
    if (hashes_[id] == hash && words_[id] == word) return id;
  }
  const std::uint32_t id = size();
  slots_[slot] = id;
  words_.push_back(texts_.view(texts_.add(word)));
  hashes_.push_back(hash);
  // Keeps the table at most half full, so that each probe meets an empty slot and ends: the 513th
  // word takes it from 1024 to 2048 slots. The word and its hash must be stored by now, because
  // growing places ids up to size().
  if (2 * words_.size() > slots_.size()) grow();
  return id;
}

std::optional<std::uint32_t> WordIds::find(std::string_view word) const {
  const std::size_t hash = std::hash<std::string_view>{}(word);
  for (std::size_t slot = slot_of(hash); slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
    const std::uint32_t id = slots_[slot];
    if (hashes_[id] == hash && words_[id] == word) return id;
  }
  return std::nullopt;
}

Histogram histogram_from(const std::array<std::uint8_t, Histogram::kBuckets>& counts) {
  Histogram histogram;
  for (std::size_t i = 0; i < histogram.nibbles_.size(); ++i) {
    // Both counts must be at most 15 to share a byte: 3 in bucket 2 and 5 in bucket 18 give 3 + 5
    // * 16 = 83.
    histogram.nibbles_[i] = static_cast<std::uint8_t>(counts[i] | counts[i + 16] << 4);
  }
  // Sums the saturated counts, not the text's length: histogram_bound needs totals that agree with
  // the nibbles. The most it can reach is 32 * 15 = 480.
  for (const std::uint8_t count : counts) histogram.total_ = static_cast<std::uint16_t>(histogram.total_ + count);
  return histogram;
}

namespace {

template <class Text>
Histogram histogram_in(const Text& text) {
  std::array<std::uint8_t, Histogram::kBuckets> counts{};
  for (const char32_t c : text) {
    // The bucket depends on the code point's value alone, so a text gets the same histogram from
    // bytes as from four-byte characters, and narrow and wide forms can be compared.
    std::uint8_t& count = counts[c % counts.size()];
    if (count < Histogram::kMostCounted) ++count;
  }
  return histogram_from(counts);
}

}  // namespace

Histogram histogram_of(std::u32string_view text) { return histogram_in(text); }
Histogram histogram_of(std::span<const std::uint8_t> text) { return histogram_in(text); }

namespace {

// Inlined where the forms are compared: a call per form cost a tenth of a
// scan of every title.
[[gnu::always_inline]] inline std::size_t histogram_bound(const Histogram& a, const Histogram& b) {
  // The two surpluses add up to the sum of the differences bucket by
  // bucket, and differ by the difference of the totals.
#if defined(__SSE2__)
  // Unaligned loads: the histograms are packed.
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.nibbles().data()));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.nibbles().data()));
  const __m128i low = _mm_set1_epi8(0x0F);
  // Sums the absolute differences of the low and the high nibbles separately. The shift works on
  // 16-bit lanes and drags in bits of the neighbouring byte, which the mask then removes.
  const __m128i sums =
      _mm_add_epi64(_mm_sad_epu8(_mm_and_si128(x, low), _mm_and_si128(y, low)),
                    _mm_sad_epu8(_mm_and_si128(_mm_srli_epi16(x, 4), low), _mm_and_si128(_mm_srli_epi16(y, 4), low)));
  // The sums come in two 64-bit halves, one for each eight bytes, so both are added. Neither
  // exceeds 240, so reading 32 bits loses nothing.
  const auto differences = static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#else
  std::size_t differences = 0;
  for (std::size_t i = 0; i < Histogram::kBuckets; ++i) {
    differences += a.count(i) > b.count(i) ? a.count(i) - b.count(i) : b.count(i) - a.count(i);
  }
#endif
  const std::size_t totals = a.total() > b.total() ? a.total() - b.total() : b.total() - a.total();
  // Gives the larger surplus: with 3 over on one side and 1 on the other, the differences are 4
  // and the totals differ by 2, so (4 + 2) / 2 = 3.
  return (differences + totals) / 2;
}

}  // namespace

std::size_t distance_lower_bound(const Histogram& a, const Histogram& b) { return histogram_bound(a, b); }

// Works in three passes. The first, in one thread, fixes each form's id and its offsets; the
// second fills the arrays in parallel; the third builds the word index, which reads the finished
// word lists and so has to come last.
FormTable::FormTable(std::vector<std::string_view> normal_forms, FormWords words, std::uint32_t word_count,
                     std::size_t workers)
    : entries_(normal_forms.size()), histograms_(normal_forms.size()), id_of_(normal_forms.size()) {
  const std::size_t count = normal_forms.size();
  std::vector<std::uint32_t> lengths(count);
  std::size_t longest = 0;
  for (std::size_t id = 0; id < count; ++id) {
    lengths[id] = static_cast<std::uint32_t>(code_point_count(normal_forms[id]));
    longest = std::max<std::size_t>(longest, lengths[id]);
  }
  // The caller's forms by length: the table's ids in order.
  IdGroups by_length = group_ids(count, longest + 1, [&](std::size_t form, auto add) { add(lengths[form]); });
  std::size_t narrow = 0, wide = 0, word_total = 0;
  for (std::size_t id = 0; id < count; ++id) {
    const std::uint32_t form = by_length.ids[id];
    // The inverse of by_length.ids: forms of lengths 5, 7 and 3 are ordered {2, 0, 1}, and the
    // caller's forms get the ids {1, 2, 0}.
    id_of_[form] = static_cast<std::uint32_t>(id);
    Entry& entry = entries_[id];
    entry.wide = !fits_in_bytes(normal_forms[form]);
    // Narrow and wide characters have separate running offsets, so chars_begin means nothing
    // without the entry's wide flag.
    std::size_t& chars = entry.wide ? wide : narrow;
    entry.chars_begin = static_cast<std::uint32_t>(chars);
    entry.chars_size = lengths[form];
    entry.words_begin = static_cast<std::uint32_t>(word_total);
    chars += lengths[form];
    // Reserves room for repeated words too, as the distinct number is known only after sorting.
    word_total += words.begin[form + 1] - words.begin[form];
  }
  lengths = {};
  length_begin_ = std::move(by_length.begin);
  narrow_chars_.resize(narrow);
  wide_chars_.resize(wide);
  words_.resize(word_total);
  // The threads need no lock: the arrays already have their final size, and each id writes only
  // its own entry, histogram and ranges.
  parallel_for(count, workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t id = begin; id < end; ++id) {
      const std::uint32_t form = by_length.ids[id];
      Entry& entry = entries_[id];
      if (entry.wide) {
        char32_t* const first = wide_chars_.data() + entry.chars_begin;
        decode_code_points(normal_forms[form], first);
        histograms_[id] = histogram_of(std::u32string_view(first, entry.chars_size));
      } else {
        std::uint8_t* const first = narrow_chars_.data() + entry.chars_begin;
        decode_code_points(normal_forms[form], first);
        histograms_[id] = histogram_of(std::span<const std::uint8_t>(first, entry.chars_size));
      }
      const auto out = words_.begin() + static_cast<std::ptrdiff_t>(entry.words_begin);
      const auto out_end = std::copy(words.ids.begin() + static_cast<std::ptrdiff_t>(words.begin[form]),
                                     words.ids.begin() + static_cast<std::ptrdiff_t>(words.begin[form + 1]), out);
      std::sort(out, out_end);
      entry.words_size = static_cast<std::uint32_t>(std::unique(out, out_end) - out);
    }
  });
  normal_forms = {};
  words = {};
  by_length.ids = {};
  for (const Entry& entry : entries_) most_words_ = std::max<std::size_t>(most_words_, entry.words_size);
  // A word's forms by their number of words, in id order within each: a
  // request looks up only the numbers that can reach its threshold. The
  // forms are grouped in that order, so that each word's come out in it,
  // rather than each word's being sorted after.
  const std::vector<std::uint32_t> in_order =
      group_ids(count, most_words_ + 1, [&](std::size_t id, auto add) { add(entries_[id].words_size); }).ids;
  // The grouping runs over positions in in_order, and the last loop turns them back into ids. If
  // ids 0, 1 and 2 have 3, 1 and 2 words, in_order is {1, 2, 0}, and a word that all three share
  // lists them as 1, 2, 0.
  by_word_ = group_ids(count, word_count, [&](std::size_t k, auto add) {
    for (const std::uint32_t word : (*this)[in_order[k]].words) add(word);
  });
  for (std::uint32_t& id : by_word_.ids) id = in_order[id];
}

std::span<const std::uint32_t> FormTable::with_word(std::uint32_t word, std::size_t words) const {
  // A word that only requests use has no forms.
  if (word >= by_word_.key_count()) return {};
  const std::span<const std::uint32_t> forms = by_word_.of(word);
  const auto words_of = [&](std::uint32_t id) { return std::size_t{entries_[id].words_size}; };
  // Two binary searches cut out the run of forms with exactly this many words. They rely on the
  // constructor having ordered each word's forms by that number.
  const auto first = std::partition_point(forms.begin(), forms.end(), [&](std::uint32_t id) { return words_of(id) < words; });
  const auto last = std::partition_point(first, forms.end(), [&](std::uint32_t id) { return words_of(id) == words; });
  return forms.subspan(static_cast<std::size_t>(first - forms.begin()), static_cast<std::size_t>(last - first));
}

// The histogram is computed from chars_, which is declared before it and therefore initialised
// first; swapping the two members would break this.
RequestForm::RequestForm(std::string_view normal_form, std::string_view word_form, const WordIds& ids)
    : chars_(code_points(normal_form)), histogram_(histogram_of(chars_)) {
  std::vector<std::string_view> unknown;
  for (std::string_view word : normal_words(word_form)) {
    if (const auto id = ids.find(word)) {
      words_.push_back(*id);
      continue;
    }
    const auto seen = std::find(unknown.begin(), unknown.end(), word);
    // Unknown words are numbered from the catalog's size on, a repeated one keeping its number:
    // with 500 known words, new words x, y, x get 500, 501, 500. Such ids match no catalog form as
    // long as no word is interned afterwards. They are private to one request, so the word ids of
    // two requests must not be compared.
    words_.push_back(ids.size() + static_cast<std::uint32_t>(seen - unknown.begin()));
    if (seen == unknown.end()) unknown.push_back(word);
  }
  sort_distinct(words_);
  if (!chars_.empty() && chars_.size() <= BitParallelPattern::kMaxLength) pattern_.emplace(chars_);
}

template <class Text>
std::optional<std::size_t> RequestForm::distance_within(const Text& other, std::size_t bound) const {
  // No pattern means the request is empty or too long for one, so the general algorithm answers
  // instead.
  if (!pattern_) return levenshtein_within(chars_, other, bound);
  return pattern_->distance_within(other, bound);
}

DistanceLimits::DistanceLimits(double threshold) : threshold_(threshold), limits_(257) {
  // Starts at 1 because the formula divides by the length; the entry for 0 just stays 0.
  for (std::size_t longest = 1; longest < limits_.size(); ++longest) {
    limits_[longest] = largest_distance_reaching(threshold, longest);
  }
}

std::ptrdiff_t DistanceLimits::at(std::size_t longest) const {
  return longest < limits_.size() ? limits_[longest] : largest_distance_reaching(threshold_, longest);
}

std::optional<double> char_similarity_reaching(const RequestForm& request, FormView other,
                                               const DistanceLimits& limits) {
  const std::u32string_view a = request.chars();
  return other.chars.visit([&](const auto& b) -> std::optional<double> {
    double value = 1.0;
    // Compares by value across the two character widths. Two empty texts count as equal and score
    // 1, while one empty text against a non-empty one scores 0.
    if (a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char32_t x, char32_t y) { return x == y; })) {
      value = 1.0;
    } else if (a.empty() || b.empty()) {
      value = 0.0;
    } else {
      const std::size_t longest = std::max(a.size(), b.size());
      const std::ptrdiff_t limit = limits.at(longest);
      // Two lower bounds of the distance, cheapest first.
      if (limit < 0 || longest - std::min(a.size(), b.size()) > static_cast<std::size_t>(limit)) {
        return std::nullopt;
      }
      const auto bound = static_cast<std::size_t>(limit);
      if (histogram_bound(*request.view().histogram, *other.histogram) > bound) return std::nullopt;
      const auto distance = request.distance_within(b, bound);
      if (!distance) return std::nullopt;
      value = similarity_from_distance(*distance, longest);
    }
    // Still needed for the two shortcuts, which skip the limits: a score of 0 passes only a
    // threshold of 0 or less.
    if (value < limits.threshold()) return std::nullopt;
    return value;
  });
}

double dice_similarity(FormView a, FormView b) {
  // A form without words scores 0 even against another such form, which also avoids dividing 0 by
  // 0.
  if (a.words.empty() || b.words.empty()) return 0.0;
  return dice_from_counts(common_count(a.words, b.words), a.words.size(), b.words.size());
}

}  // namespace vaskel::matching::detail

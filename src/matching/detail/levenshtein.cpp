/*
 * Computes edit distances in two ways: by filling table rows cell by cell, or by advancing a whole
 * table column at a time in 64-bit words. The bounded overloads for code points and for bytes
 * forward to one template each, so both text forms follow the same steps. A BitParallelPattern
 * builds its position masks once in the constructor, and each later distance call only reads them,
 * keeping its working vectors local. In the bounded calls an empty optional means the distance
 * exceeds the bound.
 */
#include "matching/detail/levenshtein.hpp"

#include <algorithm>
#include <cassert>

namespace vaskel::matching::detail {

std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
    }
    // The finished row becomes `previous`, so the result is read from there; with an empty `a`
    // that is still the first row, giving b.size().
    std::swap(previous, current);
  }
  return previous[b.size()];
}

namespace {

template <class Text>
std::optional<std::size_t> banded_distance(std::u32string_view a, const Text& b, std::size_t bound) {
  const std::size_t n = a.size(), m = b.size();
  // Each surplus code point costs at least one edit: lengths 4 and 1 with bound 2 differ by 3, so
  // no table is needed. Passing this test also keeps column m inside the last row's band.
  if ((n > m ? n - m : m - n) > bound) return std::nullopt;
  // Values beyond the bound are held at bound + 1: they can only grow along
  // any path, so their exact size never matters.
  const std::size_t beyond = bound + 1;
  std::vector<std::size_t> previous(m + 1), current(m + 1);
  for (std::size_t j = 0; j <= m; ++j) previous[j] = std::min(j, beyond);
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t low = i > bound ? i - bound : 1;
    const std::size_t high = std::min(m, i + bound);
    // The cell left of the band must be rewritten, because after the swap `current` still holds
    // values from two rows back. With bound 2, row 5 starts at column 3 and sets column 2 to 3.
    current[low - 1] = low == 1 ? std::min(i, beyond) : beyond;
    std::size_t row_best = current[low - 1];
    for (std::size_t j = low; j <= high; ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == static_cast<char32_t>(b[j - 1]) ? 0 : 1);
      current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1, beyond});
      row_best = std::min(row_best, current[j]);
    }
    // The next row reads one cell past this row's band.
    if (high < m) current[high + 1] = beyond;
    // Later rows build on this one at no negative cost, so none can come back within the bound.
    if (row_best > bound) return std::nullopt;
    std::swap(previous, current);
  }
  if (previous[m] > bound) return std::nullopt;
  return previous[m];
}

}  // namespace

std::optional<std::size_t> levenshtein_within(std::u32string_view a, std::u32string_view b,
                                              std::size_t bound) {
  return banded_distance(a, b, bound);
}

std::optional<std::size_t> levenshtein_within(std::u32string_view a, std::span<const std::uint8_t> b,
                                              std::size_t bound) {
  return banded_distance(a, b, bound);
}

BitParallelPattern::BitParallelPattern(std::u32string_view pattern) : length_(pattern.size()) {
  assert(length_ >= 1 && length_ <= kMaxLength);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c < ascii_.size()) {
      // A repeated code point collects one bit per position: in "abca", 'a' gets bits 0 and 3, the
      // mask 1001.
      ascii_[c] |= bit;
      continue;
    }
    const auto at = std::lower_bound(others_.begin(), others_.end(), c,
                                     [](const auto& entry, char32_t key) { return entry.first < key; });
    if (at != others_.end() && at->first == c) {
      at->second |= bit;
    } else {
      // Inserting at the lower bound keeps the entries sorted, which both binary searches rely on.
      others_.insert(at, {c, bit});
    }
  }
}

std::uint64_t BitParallelPattern::positions_beyond_ascii(char32_t c) const {
  const auto at = std::lower_bound(others_.begin(), others_.end(), c,
                                   [](const auto& entry, char32_t key) { return entry.first < key; });
  return at != others_.end() && at->first == c ? at->second : 0;
}

std::size_t BitParallelPattern::distance(std::u32string_view text) const {
  // A distance never exceeds the longer length, so with this bound the optional always holds a
  // value.
  return *distance_within(text, std::max(length_, text.size()));
}

std::optional<std::size_t> BitParallelPattern::distance_within(std::u32string_view text, std::size_t bound) const {
  return distance_in(text, bound);
}

std::optional<std::size_t> BitParallelPattern::distance_within(std::span<const std::uint8_t> text,
                                                               std::size_t bound) const {
  return distance_in(text, bound);
}

template <class Text>
std::optional<std::size_t> BitParallelPattern::distance_in(const Text& text, std::size_t bound) const {
  // Bit i of the vertical vectors is the change from row i to row i + 1 of
  // the current column; the score follows the last row.
  std::uint64_t plus_vertical = ~std::uint64_t{0};
  std::uint64_t minus_vertical = 0;
  const std::uint64_t last_row = std::uint64_t{1} << (length_ - 1);
  std::size_t score = length_;
  for (std::size_t column = 0; column < text.size(); ++column) {
    const std::uint64_t equal = positions_of(text[column]);
    const std::uint64_t x_vertical = equal | minus_vertical;
    // The addition carries a match upward through a run of set `plus_vertical` bits. For pattern
    // "ab" and text "b", `equal` is 10, the horizontal decrease reaches the last row and the score
    // drops from 2 to 1.
    const std::uint64_t x_horizontal = (((equal & plus_vertical) + plus_vertical) ^ plus_vertical) | equal;
    std::uint64_t plus_horizontal = minus_vertical | ~(x_horizontal | plus_vertical);
    std::uint64_t minus_horizontal = plus_vertical & x_horizontal;
    if (plus_horizontal & last_row) {
      ++score;
    } else if (minus_horizontal & last_row) {
      --score;
    }
    // The last row falls by at most one per column still to come.
    if (score > bound + (text.size() - column - 1)) return std::nullopt;
    // Row 0 of the whole-text table grows by one per column.
    plus_horizontal = (plus_horizontal << 1) | 1;
    minus_horizontal <<= 1;
    plus_vertical = minus_horizontal | ~(x_vertical | plus_horizontal);
    minus_vertical = plus_horizontal & x_vertical;
  }
  // Decides only for an empty text, where the loop never ran and the score is still the pattern's
  // length.
  if (score > bound) return std::nullopt;
  return score;
}

}  // namespace vaskel::matching::detail

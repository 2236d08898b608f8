// Levenshtein distance over code points (insertion, deletion and
// substitution cost 1): the plain two-row table, a banded table that stops
// once a bound is exceeded, and a bit-parallel form for a pattern of up to
// 64 code points that is compared with many texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vaskel::matching::detail {

// Two rows, each as long as `b` plus one.
std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b);

// The distance when it is at most `bound`, else none; cells more than
// `bound` off the diagonal are never computed.
std::optional<std::size_t> levenshtein_within(std::u32string_view a, std::u32string_view b,
                                              std::size_t bound);
// The same with `b` in code points below 256, a byte each.
std::optional<std::size_t> levenshtein_within(std::u32string_view a, std::span<const std::uint8_t> b,
                                              std::size_t bound);

// One row of the table as bit vectors (Myers, in Hyyro's form for the whole
// text); one step per code point of the text.
class BitParallelPattern {
 public:
  static constexpr std::size_t kMaxLength = 64;
  // `pattern` is 1 to kMaxLength code points long.
  explicit BitParallelPattern(std::u32string_view pattern);
  std::size_t distance(std::u32string_view text) const;
  // The distance when it is at most `bound`, else none; stops as soon as
  // the rest of the text can no longer bring it down to the bound.
  std::optional<std::size_t> distance_within(std::u32string_view text, std::size_t bound) const;
  std::optional<std::size_t> distance_within(std::span<const std::uint8_t> text, std::size_t bound) const;
  std::size_t length() const { return length_; }

 private:
  std::uint64_t positions_of(char32_t c) const { return c < ascii_.size() ? ascii_[c] : positions_beyond_ascii(c); }
  std::uint64_t positions_beyond_ascii(char32_t c) const;
  template <class Text>
  std::optional<std::size_t> distance_in(const Text& text, std::size_t bound) const;

  std::size_t length_ = 0;
  std::array<std::uint64_t, 128> ascii_{};                   // positions of each ASCII code point
  std::vector<std::pair<char32_t, std::uint64_t>> others_;  // the rest, sorted by code point
};

}  // namespace vaskel::matching::detail

/*
 * Computes scores from plain counts and inverts the distance formula, so that callers can reject
 * by integer distance before computing a score.
 */
#include "matching/detail/similarity_formulas.hpp"

#include <algorithm>

namespace vaskel::matching::detail {

double similarity_from_distance(std::size_t distance, std::size_t longest) {
  return 1.0 - static_cast<double>(distance) / static_cast<double>(longest);
}

// Rounding can put the first estimate one off: for 0.8 over 10 code points, (1 - 0.8) * 10 falls
// just under 2 and is cut to 1, but distance 2 still scores 0.8, so the second loop raises it to
// 2.
std::ptrdiff_t largest_distance_reaching(double threshold, std::size_t longest) {
  // Start from the real-number answer and settle it on the rounded formula,
  // which is monotone in the distance.
  auto d = static_cast<std::ptrdiff_t>((1.0 - threshold) * static_cast<double>(longest));
  d = std::clamp<std::ptrdiff_t>(d, 0, static_cast<std::ptrdiff_t>(longest));
  const auto reaches = [&](std::ptrdiff_t k) {
    return similarity_from_distance(static_cast<std::size_t>(k), longest) >= threshold;
  };
  while (d >= 0 && !reaches(d)) --d;
  while (d < static_cast<std::ptrdiff_t>(longest) && reaches(d + 1)) ++d;
  return d;
}

double dice_from_counts(std::size_t common, std::size_t a, std::size_t b) {
  return 2.0 * static_cast<double>(common) / static_cast<double>(a + b);
}

// Dividing by the smaller count gives 1 when one set contains the other: 2 common of 2 and 5.
double overlap_from_counts(std::size_t common, std::size_t a, std::size_t b) {
  return static_cast<double>(common) / static_cast<double>(std::min(a, b));
}

}  // namespace vaskel::matching::detail

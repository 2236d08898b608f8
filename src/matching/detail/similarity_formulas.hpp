// The arithmetic of the similarity scores, written once, so that the plain
// functions and the matcher's precomputed path produce the same doubles.
#pragma once

#include <cstddef>

namespace vaskel::matching::detail {

// 1 - distance / longest; longest > 0.
double similarity_from_distance(std::size_t distance, std::size_t longest);

// The largest distance whose similarity over `longest` code points is still
// at least `threshold`, by the formula above; -1 when even 0 is too far
// (only for a threshold above 1).
std::ptrdiff_t largest_distance_reaching(double threshold, std::size_t longest);

// 2 common / (a + b); a + b > 0.
double dice_from_counts(std::size_t common, std::size_t a, std::size_t b);

// common / min(a, b); both > 0.
double overlap_from_counts(std::size_t common, std::size_t a, std::size_t b);

}  // namespace vaskel::matching::detail

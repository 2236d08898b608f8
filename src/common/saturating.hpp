// Counters of bytes that stop at the largest value instead of wrapping
// around: a wrapped total would look small and pass a comparison.
#pragma once

#include <cstdint>
#include <limits>

namespace vaskel {

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - a;
  return b > room ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace vaskel

/*
 * Checks saturating_add at the top of the unsigned 64-bit range: sums that would pass kMax stay
 * there, smaller ones are exact.
 */
#include "common/saturating.hpp"

#include <gtest/gtest.h>

namespace vaskel {
namespace {

TEST(SaturatingAdd, StopsAtTheLargestValueInsteadOfWrapping) {
  constexpr std::uint64_t kMax = 18446744073709551615u;
  static_assert(saturating_add(2, 3) == 5);
  EXPECT_EQ(saturating_add(kMax - 1, 1), kMax);
  EXPECT_EQ(saturating_add(kMax - 1, 2), kMax);
  EXPECT_EQ(saturating_add(kMax, kMax), kMax);
  EXPECT_EQ(saturating_add(0, kMax), kMax);
}

}  // namespace
}  // namespace vaskel

/*
 * Checks that fill_in puts texts and integers into the {} holes from left to right.
 */
#include "common/fill.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vaskel {
namespace {

TEST(Fill, FillsHolesInOrder) {
  EXPECT_EQ(fill_in("Cannot read {}: {}", "m.db", std::string("disk I/O error")),
            "Cannot read m.db: disk I/O error");
  EXPECT_EQ(fill_in("Locked selection on line {} is no longer available.", std::uint64_t{429}),
            "Locked selection on line 429 is no longer available.");
  EXPECT_EQ(fill_in("{}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  // An argument without a hole is dropped, and a hole without an argument stays.
  EXPECT_EQ(fill_in("no holes", 1), "no holes");
  EXPECT_EQ(fill_in("{} and {}", "one"), "one and {}");
  // Doubled braces are no escape: the inner pair is the hole.
  EXPECT_EQ(fill_in("{{}}", "x"), "{x}");
}

}  // namespace
}  // namespace vaskel

#include "common/boxed.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vaskel {
namespace {

// A copy is a value of its own: changing it leaves the original as it was,
// and two boxes are equal by what they hold, not by where.
TEST(Boxed, CopiesAndComparesTheValueItHolds) {
  Boxed<std::string> original = std::string("a track");
  Boxed<std::string> copy = original;
  EXPECT_EQ(copy, original);
  *copy += " copied";
  EXPECT_EQ(*original, "a track");
  EXPECT_FALSE(copy == original);

  Boxed<std::string> assigned;
  assigned = original;
  EXPECT_EQ(assigned, original);
  assigned = assigned;  // NOLINT: a box assigned to itself keeps its value
  EXPECT_EQ(*assigned, "a track");

  Boxed<std::string> moved = std::move(original);
  EXPECT_EQ(*moved, "a track");
}

TEST(Boxed, AnEmptyBoxEqualsOnlyAnother) {
  const Boxed<std::string> empty;
  const Boxed<std::string> also_empty = std::nullopt;
  const Boxed<std::string> full = std::string();
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty, also_empty);
  EXPECT_EQ(empty, std::nullopt);
  EXPECT_FALSE(empty == full);
  EXPECT_FALSE(full == empty);
  EXPECT_TRUE(full.has_value());

  Boxed<std::string> reset = std::string("x");
  reset.reset();
  EXPECT_EQ(reset, empty);
  const Boxed<std::string> copy_of_empty = empty;
  EXPECT_EQ(copy_of_empty, std::nullopt);
}

}  // namespace
}  // namespace vaskel

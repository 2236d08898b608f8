// Numbered texts: each found again by its text after the table has grown
// many times, and the view given of one still the text however many came
// after it, short, past the end of a block or larger than one.
#include "library/text_numbers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vaskel::library {
namespace {

TEST(TextNumbers, ViewsStayValidAndNumbersAreFoundAsTheTextsGrow) {
  TextNumbers numbers;
  std::vector<std::string> originals;
  std::vector<std::string_view> views;
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::size_t size = i % 997 == 0 ? (i % 3 + 1) * 40000 : i % 61;
    originals.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
    const auto [number, added] = numbers.add(originals.back());
    ASSERT_TRUE(added) << i;
    ASSERT_EQ(number, i);
    views.push_back(numbers.text(number));
  }
  const TextNumbers moved = std::move(numbers);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    ASSERT_EQ(views[i], originals[i]) << i;
    EXPECT_EQ(moved.text(static_cast<std::uint32_t>(i)).data(), views[i].data());
    EXPECT_EQ(moved.find(originals[i]), i);
  }
  EXPECT_FALSE(moved.find("absent").has_value());
}

TEST(TextNumbers, AnEmptyTextAndOneMetAgainKeepTheirNumbers) {
  TextNumbers numbers;
  EXPECT_EQ(numbers.add("a"), std::pair(0u, true));
  EXPECT_EQ(numbers.add(""), std::pair(1u, true));
  EXPECT_EQ(numbers.add(std::string("a")), std::pair(0u, false));
  EXPECT_EQ(numbers.text(1), "");
  EXPECT_EQ(numbers.size(), 2u);
}

}  // namespace
}  // namespace vaskel::library

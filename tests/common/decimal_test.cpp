/*
 * Checks by table that parse_decimal_int64 reads a text made up wholly of ASCII digits after at
 * most one sign, and refuses other texts.
 */
#include "common/decimal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel {
namespace {

TEST(DecimalInt64, ReadsSignedDigitsOnlyWithinRange) {
  struct Case {
    std::string text;
    // Empty where the text must be refused: 9223372036854775807 is still read, while one more
    // gives nullopt and is neither wrapped nor clamped.
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"123", 123},
      {"+42", 42},
      {"-7", -7},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"++5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"7a", std::nullopt},
      {"0x10", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_decimal_int64(c.text), c.value);
  }
}

}  // namespace
}  // namespace vaskel

// Facts about the Unicode tables that the matcher's precomputed forms rely
// on, checked over every code point.
#include <gtest/gtest.h>

#include <string>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include "matching/detail/code_points.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching {
namespace {

bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

TEST(UnicodeSweep, NormalizeTextIsIdempotentOnEveryCodePoint) {
  std::size_t failures = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    // Between letters, so that a result that splits into words is seen too.
    std::string text = "a";
    detail::append_utf8(text, c);
    text += "b";
    const std::string once = normalize_text(text);
    if (normalize_text(once) != once && ++failures <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  EXPECT_EQ(failures, 0u);
}

// normalize_text lower-cases code point by code point: for every letter or
// digit that can survive the decomposition, that equals the full lower-case
// mapping of the text.
TEST(UnicodeSweep, SimpleLowerCaseEqualsFullLowerCaseAfterDecomposition) {
  std::size_t failures = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    const auto code_point = static_cast<UChar32>(c);
    const bool alphanumeric = u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC) ||
                              (U_GET_GC_MASK(code_point) & U_GC_N_MASK) != 0;
    if (!alphanumeric || (U_GET_GC_MASK(code_point) & U_GC_M_MASK) != 0) continue;
    // Only code points that are their own decomposition reach the mapping.
    if (u_getIntPropertyValue(code_point, UCHAR_NFKD_QUICK_CHECK) != UNORM_YES) continue;
    UChar source[2];
    int32_t source_length = 0;
    U16_APPEND_UNSAFE(source, source_length, code_point);
    UChar lowered[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    UChar expected[2];
    int32_t expected_length = 0;
    U16_APPEND_UNSAFE(expected, expected_length, u_tolower(code_point));
    if ((length != expected_length || u_strncmp(lowered, expected, length) != 0) && ++failures <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  EXPECT_EQ(failures, 0u);
}

}  // namespace
}  // namespace vaskel::matching

// Facts about the Unicode tables that the matcher's precomputed forms rely
// on, checked over every code point.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include "matching/detail/code_points.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching {
namespace {

bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

bool is_mark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// The normal form as its rules read: NFKD of the whole text, marks dropped,
// letters and digits lower-cased, every other character a word break.
std::string normal_form_of_whole_text(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString decomposed =
      icu::Normalizer2::getNFKDInstance(status)->normalize(icu::UnicodeString::fromUTF8(text), status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::string out;
  bool word_break = false;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    i += U16_LENGTH(c);
    if (is_mark(c)) continue;
    if (!u_hasBinaryProperty(c, UCHAR_ALPHABETIC) && (U_GET_GC_MASK(c) & U_GC_N_MASK) == 0) {
      word_break = !out.empty();
      continue;
    }
    if (word_break) out += ' ';
    word_break = false;
    detail::append_utf8(out, static_cast<char32_t>(u_tolower(c)));
  }
  return out;
}

// normalize_text decomposes code point by code point and leaves out the
// canonical reordering, which is exact only because reordering moves
// nothing but marks, and marks are dropped.
TEST(UnicodeSweep, EveryCodePointOfANonZeroCombiningClassIsAMark) {
  std::size_t failures = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const auto code_point = static_cast<UChar32>(c);
    if (u_getCombiningClass(code_point) != 0 && !is_mark(code_point) && ++failures <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  EXPECT_EQ(failures, 0u);
}

TEST(UnicodeSweep, NormalizeTextEqualsTheFormOfTheWholeTextsDecomposition) {
  std::size_t failures = 0;
  const auto check = [&](const std::string& text) {
    if (normalize_text(text) != normal_form_of_whole_text(text) && ++failures <= 10) {
      ADD_FAILURE() << text;
    }
  };
  std::vector<char32_t> marked;  // every code point of a non-zero combining class
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    std::string text = "a";
    detail::append_utf8(text, c);
    check(text + "b");
    if (u_getCombiningClass(static_cast<UChar32>(c)) != 0) marked.push_back(c);
  }
  // Texts of marks of every class between letters, precomposed and
  // compatibility characters (whose decompositions hold marks too), Hangul
  // syllables and spaces.
  const std::u32string others = U"aZ9 \u00E9\u1E69\u01D5\u0344\u0F73\u0F77\uFF9E\uFF9F\u1FC1\uFDFA\uAC00\uD7A3\u2460\u00BD";
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = random() % 16; n > 0; --n) {
      detail::append_utf8(text, random() % 2 == 0 ? marked[random() % marked.size()] : others[random() % others.size()]);
    }
    check(text);
  }
  EXPECT_EQ(failures, 0u);
}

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

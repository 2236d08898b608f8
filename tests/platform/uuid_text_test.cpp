/*
 * Checks normalize_uuid() from both sides: one table of spellings that must all come back as the
 * same lower-case hyphenated text, and one of near misses that must give nullopt. Braces and the
 * urn:uuid: prefix count only around the hyphenated form, and not together.
 */
#include "platform/uuid_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::platform {
namespace {

// Each accepted row spells this one value, so a single expected text serves them all.
constexpr std::string_view kLower = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

TEST(UuidText, ReadsTheFourStandardFormsInEitherCase) {
  const std::string forms[] = {
      "3f2504e0-4f89-11d3-9a0c-0305e82c3301",
      "3F2504E0-4F89-11D3-9A0C-0305E82C3301",
      "3F2504e0-4f89-11D3-9a0c-0305E82C3301",
      "3F2504E04F8911D39A0C0305E82C3301",
      "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}",
      "urn:uuid:3F2504E0-4F89-11D3-9A0C-0305E82C3301",
      "URN:UUID:3f2504e0-4f89-11d3-9a0c-0305e82c3301",
      "Urn:Uuid:3f2504e0-4f89-11d3-9a0c-0305e82c3301",
  };
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    EXPECT_EQ(normalize_uuid(form), std::string(kLower));
  }
}

TEST(UuidText, RefusesEverythingElse) {
  // Several rows have an accepted length, so a length check alone would let them through. The row
  // with the explicit 36 holds 35 characters and a NUL, which a plain literal would lose; the last
  // row is 34 characters plus one two-byte UTF-8 letter, again 36 bytes.
  const std::string texts[] = {
      "",
      " 3f2504e0-4f89-11d3-9a0c-0305e82c3301",
      "3f2504e0-4f89-11d3-9a0c-0305e82c3301 ",
      "3f2504e04f89-11d3-9a0c-0305e82c3301-",   // hyphen misplaced
      "3f2504e0-4f89-11d3-9a0c-0305e82c330g",   // not hexadecimal
      "3f2504e0-4f89-11d3-9a0c-0305e82c330",    // too short
      "3f2504e0-4f89-11d3-9a0c-0305e82c33011",  // too long
      "3f2504e0-4f89-11d3-9a0c0305e82c3301",    // simple form with a hyphen, 35
      "3f2504e0-4f8911d39a0c0305e82c3301",      // 33
      "3f2504e04f8911d39a0c0305e82c330-",       // 32 with a hyphen
      "+f2504e04f8911d39a0c0305e82c3301",
      "(3f2504e0-4f89-11d3-9a0c-0305e82c3301)",
      "{3f2504e0-4f89-11d3-9a0c-0305e82c3301",
      "{3f2504e04f8911d39a0c0305e82c3301}",
      "urn:uuid:{3f2504e0-4f89-11d3-9a0c-0305e82c}",
      "urn:uuix:3f2504e0-4f89-11d3-9a0c-0305e82c3301",
      "urn:uuid:3f2504e04f8911d39a0c0305e82c3301",
      std::string("3f2504e0-4f89-11d3-9a0c-0305e82c330\0", 36),
      "3f2504e0-4f89-11d3-9a0c-0305e82c33\xC3\xA9",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(normalize_uuid(text), std::nullopt);
  }
}

}  // namespace
}  // namespace vaskel::platform

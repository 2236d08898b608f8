/*
 * Pins the UTF-8 helpers with tables of byte strings and their exact results: repairing damaged
 * text, encoding code points, trimming and splitting at white space, counting, ASCII-only
 * lower-casing and searching from the end. Table rows are put in the trace, so a failure tells
 * which one it came from. Two tests also hand the helpers' output to is_valid_utf8, which checks
 * the validator and the writers against one another.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vaskel {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(LossyUtf8, ReplacesEachMaximalInvalidSubsequenceOnce) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string text;
  };
  // A cut-off sequence whose bytes so far were valid becomes one U+FFFD, as E2 82 before the z
  // does. A byte that cannot follow its lead byte ends the sequence before it, so E0 80 80 gives
  // three: one for E0 alone and one for each stray 80.
  const Case cases[] = {
      {"ascii", "Engine Library", "Engine Library"},
      {"valid two, three and four bytes", "\xC3\xA1\xE2\x82\xAC\xF0\x9F\x8E\xB5",
       "\xC3\xA1\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
      {"truncated three-byte then z then stray", "\xE2\x82z\xFF", kFffd + "z" + kFffd},
      {"lone continuation bytes each replaced", "\x80\x80", kFffd + kFffd},
      {"overlong C0 80", "\xC0\x80", kFffd + kFffd},
      {"E0 needs A0-BF next", "\xE0\x80\x80", kFffd + kFffd + kFffd},
      {"surrogate ED A0 80", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"F0 needs 90-BF next", "\xF0\x80\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"F5 never valid", "\xF5", kFffd},
      {"truncated four-byte at end", "a\xF0\x9F\x8E", "a" + kFffd},
      {"invalid between valid", "m\xFF.db", "m" + kFffd + ".db"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lossy_utf8(c.bytes), c.text);
    // The repair must change a text exactly when it is invalid, so equality with the expected text
    // stands for validity.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
    EXPECT_TRUE(is_valid_utf8(lossy_utf8(c.bytes)));
  }
}

TEST(AppendUtf8, WritesEachScalarValueInTheFewestBytes) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  // The values sit on both sides of each change of length: 0x7F is the last in one byte and 0x80
  // the first in two, then 0x7FF and 0x800, 0xFFFF and 0x10000. U+0000 needs the counted string
  // constructor, because a plain literal would end at its zero byte.
  const Case cases[] = {
      {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},          {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},          {0x800, "\xE0\xA0\x80"},  {0xFFFD, kFffd},
      {0xFFFF, "\xEF\xBF\xBF"},     {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.code_point));
    std::string text = "a";
    append_utf8(text, c.code_point);
    EXPECT_EQ(text, "a" + c.bytes);
    EXPECT_TRUE(is_valid_utf8(text));
  }
}

TEST(PathText, ConvertsTheNativeBytesLossily) {
  EXPECT_EQ(path_text(std::filesystem::path("/media/usb/\xFFx")), "/media/usb/" + kFffd + "x");
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string name;
    std::string text;
    std::string trimmed;
  };
  // Invisible characters without the White_Space property, U+200B and U+FEFF, stay. An undecodable
  // byte counts as content, so only the blanks around FF go.
  const Case cases[] = {
      {"ascii blanks, tab, CR LF", " \t Artist - Title\r\n", "Artist - Title"},
      {"no-break space U+00A0", "\xC2\xA0x\xC2\xA0", "x"},
      {"ideographic space U+3000", "\xE3\x80\x80x", "x"},
      {"narrow no-break U+202F and NEL U+0085", "\xE2\x80\xAFx\xC2\x85", "x"},
      {"line separator U+2028", "x\xE2\x80\xA8", "x"},
      {"inner white space stays", "a  b", "a  b"},
      {"zero width space is not White_Space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"byte-order mark is not White_Space", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"only white space", " \xC2\xA0\t", ""},
      {"invalid byte stops trimming", " \xFF ", "\xFF"},
      {"non-ASCII letters kept", " Čierna ", "Čierna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
  }
}

TEST(SplitAtWhiteSpace, CutsAtEveryRunAndDropsEmptyPieces) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> pieces;
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: xA0
  // followed directly by B would be read as one longer number.
  const Case cases[] = {
      {"single spaces", "a b c", {"a", "b", "c"}},
      {"runs and both ends", "  a \t\r\n b  ", {"a", "b"}},
      {"no-break space and ideographic space", "A\xC2\xA0" "B\xE3\x80\x80" "C", {"A", "B", "C"}},
      {"NEL, U+2028, U+205F", "a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x81\x9F" "d", {"a", "b", "c", "d"}},
      {"zero width space is not White_Space", "a\xE2\x80\x8B" "b", {"a\xE2\x80\x8B" "b"}},
      {"only white space", " \xC2\xA0 ", {}},
      {"empty", "", {}},
      {"invalid bytes stay in their piece", "\xFF \xC2", {"\xFF", "\xC2"}},
      {"non-ASCII letters", " Čierna  Ťava ", {"Čierna", "Ťava"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string_view> pieces = split_at_white_space(c.text);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces);
  }
}

TEST(CodePointCount, CountsScalarValuesNotBytes) {
  EXPECT_EQ(code_point_count(""), 0u);
  EXPECT_EQ(code_point_count("abc"), 3u);
  // Nine bytes, in sequences of two, three and four, make three code points.
  EXPECT_EQ(code_point_count("\xC3\xA1\xE2\x82\xAC\xF0\x9F\x8E\xB5"), 3u);
  EXPECT_EQ(code_point_count("Čierna"), 6u);
}

TEST(NameComparison, LowerCasesAsciiOnlyAndNeedsTheExactLength) {
  struct Case {
    std::string name;
    std::string fixed;
    bool equal;
  };
  // The longer names contain the fixed one at their start or at their end, so comparing only a
  // prefix or a suffix would accept them.
  const Case cases[] = {
      {"ENGINE LIBRARY", "Engine Library", true},
      {"engine library", "Engine Library", true},
      {"Engine Library ", "Engine Library", false},
      {"Engine Library (copy)", "Engine Library", false},
      {"M.DB", "m.db", true},
      {"mm.db", "m.db", false},
      {"DATABASE2", "Database2", true},
      {"Ä.db", "ä.db", false},  // letters outside ASCII compare exactly
      {"ä.db", "ä.db", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " vs " + c.fixed);
    EXPECT_EQ(equals_ascii_case_insensitive(c.name, c.fixed), c.equal);
  }
  EXPECT_EQ(ascii_lower("ÁBC.DB"), "Ábc.db");
}

TEST(LastPlaceOf, AnswersAsTheStandardSearchFromTheEnd) {
  // Includes overlapping matches (aa is last found at 2 in aaaa), an empty part, which is found at
  // the end of the text (3 for abc), a part longer than its text, and zero bytes inside, which
  // need the explicit lengths.
  const std::pair<std::string, std::string> cases[] = {
      {"../Music/Fire - Fire (1).mp3", "Fire"},  {"../Music/Fire - Fire (1).mp3", "Fire (1).mp3"},
      {"../Music/Fire - Fire (1).mp3", "Water"}, {"../Music/Fire - Fire (1).mp3", "../Music/Fire - Fire (1).mp3"},
      {"aaaa", "aa"},                            {"abcab", "ab"},
      {"ab", "abc"},                             {"abc", ""},
      {"", ""},                                  {"", "a"},
      {std::string("a\0b\0a", 5), std::string("\0a", 2)},
      {"x\xFF\xFEy\xFF", "\xFF"},
  };
  for (const auto& [text, part] : cases) {
    SCOPED_TRACE(text + " / " + part);
    EXPECT_EQ(last_place_of(text, part), std::string_view(text).rfind(part));
  }
}

}  // namespace
}  // namespace vaskel

/*
 * Checks JSON text made in two ways, by compact_json from a value and by the append functions
 * straight onto a string, mostly against what nlohmann's dump gives. Doubles are the exception:
 * they are compared with fixed texts and read back for equality. The last test nests a value so
 * deeply that a recursive writer would run out of stack.
 */
#include "common/json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace vaskel {
namespace {

TEST(CompactJson, WritesWhatNlohmannWritesExceptDoubles) {
  // The keys are not in alphabetical order, so a writer that sorted them would fail. The number
  // under "c" is the largest unsigned 64-bit value and does not fit a signed one.
  const OrderedJson value = {{"z", "ä \"quoted\"\n\u0001"},
                             {"a", nullptr},
                             {"list", {1, -2, true, false, OrderedJson::array(), OrderedJson::object()}},
                             {"nested", {{"b", {{"c", std::uint64_t{18446744073709551615u}}}}}},
                             {"min", std::numeric_limits<std::int64_t>::min()},
                             {"", ""}};
  EXPECT_EQ(compact_json(value), value.dump());
  EXPECT_EQ(compact_json(OrderedJson("x")), R"("x")");
  EXPECT_EQ(compact_json(OrderedJson::array()), "[]");
  // The expected text is fixed because dump throws on invalid UTF-8 by default. The literal is
  // split so that the b is not read as another digit of the hex escape.
  EXPECT_EQ(compact_json(OrderedJson(std::string("a\xFF" "b"))), "\"a\xEF\xBF\xBD" "b\"");
}

// The UTF-8 bytes of one code point.
std::string utf8(char32_t c) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) return {byte(c)};
  if (c < 0x800) return {byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))};
  // U+20AC, for example, gives E2 82 AC: the top four bits are 2, the next six 02 and the last six
  // 2C. Surrogates would be encoded here too, so callers must leave them out.
  if (c < 0x10000) return {byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))};
  return {byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
          byte(0x80 | (c & 0x3F))};
}

// Strings written straight to text, as records written without a JSON
// value are, must read exactly as nlohmann writes them: every code point
// alone and all of them in one text, and invalid bytes replaced.
TEST(AppendJsonString, WritesEveryCodePointAsNlohmannDoes) {
  std::string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates have no valid UTF-8 form, and dump would throw on them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string one = utf8(c);
    // Code points of one or two bytes, the escaped control characters among them, are also checked
    // singly, so a failure names its code point. The others are checked only in the joined text.
    if (c < 0x800) {
      std::string written;
      append_json_string(written, one);
      ASSERT_EQ(written, OrderedJson(one).dump()) << static_cast<std::uint32_t>(c);
    }
    all += one;
  }
  std::string written;
  append_json_string(written, all);
  EXPECT_EQ(written, OrderedJson(all).dump());
  // FF occurs nowhere in UTF-8, C3 lacks its second byte, and ED A0 80 would be the surrogate
  // D800.
  for (const std::string& invalid : {std::string("a\xFF" "b"), std::string("\xC3"), std::string("\xED\xA0\x80")}) {
    std::string replaced;
    append_json_string(replaced, invalid);
    EXPECT_EQ(replaced, OrderedJson(invalid).dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  }
}

// Escapes at either end of a text and side by side, between the runs that
// are copied whole.
TEST(AppendJsonString, EscapesBetweenRunsAsNlohmannDoes) {
  for (const std::string text : {"", "\"", "\"quoted\"", "end\\", "\n\t\r", "a\u0001b\u001fc", "ä\"ö\\ü",
                                 "\x7f plain \xe2\x80\xa8 line separator"}) {
    // Text already in the string must stay in front of what is appended.
    std::string written = "prefix";
    append_json_string(written, text);
    EXPECT_EQ(written, "prefix" + OrderedJson(text).dump()) << text;
  }
}

// The other pieces of a record written straight to text read as nlohmann
// writes the same values.
TEST(AppendJsonPieces, WriteWhatNlohmannWrites) {
  std::string written;
  append_json_integer(written, std::numeric_limits<std::int64_t>::min());
  written += ',';
  // Read as a signed number this value would come out as -1.
  append_json_integer(written, std::numeric_limits<std::uint64_t>::max());
  written += ',';
  append_json_integer(written, 0);
  written += ',';
  append_json_bool(written, true);
  written += ',';
  append_json_bool(written, false);
  written += ',';
  append_json_or_null(written, std::optional<std::string_view>());
  written += ',';
  append_json_or_null(written, std::optional<std::string_view>("a\"b"));
  written += ',';
  append_json_or_null(written, std::optional<std::int64_t>());
  written += ',';
  append_json_or_null(written, std::optional<std::int64_t>(-7));
  const OrderedJson expected = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(),
                                0, true, false, nullptr, "a\"b", nullptr, -7};
  EXPECT_EQ("[" + written + "]", expected.dump());
}

// The shortest form has just enough digits to read back as the same double. Whole numbers keep
// ".0", negative zero keeps its sign, and NaN and infinity become null, since JSON has no number
// for them.
TEST(CompactJson, WritesDoublesInTheirShortestForm) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {94.0 / 123.0, "0.7642276422764228"},
      {1.0 - 94.0 / 123.0, "0.2357723577235772"},  // nlohmann writes 0.23577235772357719
      {0.6 * 0.8 + 0.4 * 0.75, "0.78"},
      {1e21, "1e+21"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(compact_json(OrderedJson(c.value)), c.text);
    EXPECT_EQ(compact_json(OrderedJson::array({c.value, 1})), "[" + c.text + ",1]");
  }
}

TEST(CompactJson, DoublesReadBackUnchanged) {
  // The fixed seed makes a failing run repeatable.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    const double value = unit(random);
    const std::string text = compact_json(OrderedJson(value));
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // Compared exactly, without a tolerance: a single lost digit that changes the value is a
    // failure.
    ASSERT_EQ(back, value) << text;
  }
}

TEST(CompactJson, DeepNestingNeedsNoStack) {
  OrderedJson value = OrderedJson::array();
  for (int depth = 0; depth < 200000; ++depth) value = OrderedJson::array({std::move(value)});
  const std::string text = compact_json(value);
  // The innermost array and its 200000 wrappers make 200001 levels, each with an opening and a
  // closing bracket, 400002 characters in all.
  EXPECT_EQ(text.size(), 2u * 200001u);
  // nlohmann's own destructor would recurse as deep; take it apart by hand.
  while (!value.empty()) value = std::move(value[0]);
}

}  // namespace
}  // namespace vaskel

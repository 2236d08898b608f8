/*
 * Checks the readers that turn parsed JSON into match preferences, one track selection, or a list
 * of selections. The first two tests run a table of JSON texts through one reader and compare
 * either the value read or the exact error text. Objects and arrays are both accepted forms, so
 * the tables cover unknown keys, missing keys and wrong array lengths. The last two tests cover
 * the ends of the integer ranges and the list reader, which reports a bad element with the single
 * reader's message.
 */
#include "matching/preferences.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::matching {
namespace {

using nlohmann::json;

// The text must be valid JSON, because json::parse throws on a syntax error and the case would
// never reach the reader. Only the shape and the types of the values may be wrong.
struct ReadCase {
  std::string json_text;
  std::string reason;  // empty: accepted
};

TEST(MatchPreferencesReader, AcceptsObjectsAndPairsAndGivesTheReadersReasons) {
  // Rows with an empty reason must describe preferStems true and preferMostCuePoints false, since
  // the loop compares them with that one value. For an empty object the reader names preferStems,
  // although preferMostCuePoints sorts first: missing fields follow the field order, wrong values
  // the key order.
  const ReadCase cases[] = {
      {R"({"preferStems": true, "preferMostCuePoints": false, "x": [1]})", ""},
      {R"([true, false])", ""},
      {R"([true])", "invalid length 1, expected struct MatchPreferences with 2 elements"},
      {R"([])", "invalid length 0, expected struct MatchPreferences with 2 elements"},
      {R"([true, false, true])", "invalid length 3, expected fewer elements in array"},
      {R"(["yes", false])", R"(invalid type: string "yes", expected a boolean)"},
      // A wrong value is reported before a missing field.
      {R"({"preferStems": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
      // Keys are visited in byte order: preferMostCuePoints before preferStems.
      {R"({"preferStems": 1, "preferMostCuePoints": null})",
       "invalid type: null, expected a boolean"},
      {R"({})", "missing field `preferStems`"},
      {R"({"preferStems": true})", "missing field `preferMostCuePoints`"},
      {R"({"PreferStems": true, "preferMostCuePoints": true})", "missing field `preferStems`"},
      {R"(null)", "invalid type: null, expected struct MatchPreferences"},
      {R"("true")", R"(invalid type: string "true", expected struct MatchPreferences)"},
      {R"(7)", "invalid type: integer `7`, expected struct MatchPreferences"},
  };
  for (const ReadCase& c : cases) {
    // Every row fails at the same source line, so the trace is what tells which JSON text was
    // being read.
    SCOPED_TRACE(c.json_text);
    const auto read = read_match_preferences(json::parse(c.json_text));
    if (c.reason.empty()) {
      // ASSERT rather than EXPECT, because the next line dereferences the result. A failure here
      // ends the whole test, and the later rows do not run.
      ASSERT_TRUE(read.ok()) << read.error().message;
      EXPECT_EQ(*read, (MatchPreferences{true, false}));
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message, c.reason);
    }
  }
}

TEST(TrackSelectionReader, ChecksEachFieldByItsRule) {
  // "Invalid value" means the right kind of number outside the range, as with -1 for u64 or
  // 9223372036854775808, one more than the i64 maximum. "Invalid type" covers numbers written as
  // floating point, even whole ones: 2.0 is refused and 1e3 is reported as 1000.0. With only
  // originTrackId given, the missing field named is lineNumber, not databaseUuid, which sorts
  // before it.
  const ReadCase cases[] = {
      {R"({"lineNumber": 3, "databaseUuid": "u", "originTrackId": 17, "extra": 1})", ""},
      {R"([3, "u", 17])", ""},
      {R"(["3", "u", 17])", R"(invalid type: string "3", expected u64)"},
      {R"({"lineNumber": -1, "databaseUuid": "u", "originTrackId": 1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"lineNumber": 2.0, "databaseUuid": "u", "originTrackId": 1})",
       "invalid type: floating point `2.0`, expected u64"},
      {R"({"lineNumber": 1, "databaseUuid": "u", "originTrackId": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"lineNumber": 1, "databaseUuid": "u", "originTrackId": 1e3})",
       "invalid type: floating point `1000.0`, expected i64"},
      {R"({"lineNumber": 1, "databaseUuid": 5, "originTrackId": 1})",
       "invalid type: integer `5`, expected a string"},
      // Of two wrong values, the key that sorts first: databaseUuid.
      {R"({"lineNumber": "x", "databaseUuid": 5, "originTrackId": 1})",
       "invalid type: integer `5`, expected a string"},
      {R"({"lineNumber": "x", "originTrackId": "y"})", R"(invalid type: string "x", expected u64)"},
      {R"({"originTrackId": 1})", "missing field `lineNumber`"},
      {R"({"lineNumber": 1, "originTrackId": 1})", "missing field `databaseUuid`"},
      {R"([1, "u"])", "invalid length 2, expected struct TrackSelection with 3 elements"},
      {R"([1, "u", 2, 3])", "invalid length 4, expected fewer elements in array"},
      {R"("3")", R"(invalid type: string "3", expected struct TrackSelection)"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.json_text);
    const auto read = read_track_selection(json::parse(c.json_text));
    if (c.reason.empty()) {
      ASSERT_TRUE(read.ok()) << read.error().message;
      // Both accepted rows, the object and the array, give this same selection, so a new accepted
      // row has to use 3, "u" and 17 too.
      EXPECT_EQ(*read, (TrackSelection{3, "u", 17}));
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message, c.reason);
    }
  }
}

TEST(TrackSelectionReader, TakesTheWholeIntegerRanges) {
  // The first number is the largest u64 and the last the smallest i64, so a reader that passed
  // either through the other type, or through a double, would change it. The empty databaseUuid is
  // accepted as an ordinary string.
  const auto read = read_track_selection(
      json::parse(R"([18446744073709551615, "", -9223372036854775808])"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(*read, (TrackSelection{18446744073709551615ULL, "", INT64_MIN}));
  // The sign is refused for lineNumber in the table above but is valid for originTrackId.
  const auto negative = read_track_selection(json::parse(R"([1, "u", -5])"));
  ASSERT_TRUE(negative.ok());
  EXPECT_EQ(negative->origin_track_id, -5);
}

TEST(TrackSelectionsReader, KeepsOrderAndDuplicatesAndStopsAtTheFirstBadElement) {
  const auto read = read_track_selections(
      json::parse(R"([[2, "b", 1], {"lineNumber": 1, "databaseUuid": "a", "originTrackId": 1},
                      [2, "b", 1]])"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(*read, (std::vector<TrackSelection>{{2, "b", 1}, {1, "a", 1}, {2, "b", 1}}));

  EXPECT_TRUE(read_track_selections(json::array())->empty());
  // One bad element fails the whole list, even after a good one, and the message does not say at
  // which position it stood.
  EXPECT_EQ(read_track_selections(json::parse(R"([[1, "a", 1], "x"])")).error().message,
            R"(invalid type: string "x", expected struct TrackSelection)");
  // Null is refused rather than read as an empty list, and so is the empty object below.
  EXPECT_EQ(read_track_selections(json(nullptr)).error().message,
            "invalid type: null, expected a sequence");
  EXPECT_EQ(read_track_selections(json::object()).error().message,
            "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace vaskel::matching

/*
 * Checks the two stages a capture message passes through: finding it in a window title, then
 * reading its JSON into a CaptureMessage. The reader is strict about the fields it knows and
 * lenient about the rest, so one table lists texts with the value they must give and another lists
 * texts with the exact error they must give. Error texts are compared whole, position included, so
 * a change of wording or of column counting shows up here.
 */
#include "spotify/capture_message.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::spotify {
namespace {

TEST(CaptureTitle, CarriesAMessageOnlyBehindTheExactPrefix) {
  struct Case {
    std::string title;
    std::optional<std::string> message;
  };
  // The bare prefix carries an empty message, which is not the same as carrying none. Only the
  // first prefix is taken off, so a second one stays as part of the message. A missing colon,
  // lower case or a space in front means that the title is an ordinary one.
  const Case cases[] = {
      {R"(__VASKEL_SPOTIFY_CAPTURE__:{"kind":"batch","sequence":1})", R"({"kind":"batch","sequence":1})"},
      {"__VASKEL_SPOTIFY_CAPTURE__:", ""},
      {"__VASKEL_SPOTIFY_CAPTURE__:__VASKEL_SPOTIFY_CAPTURE__:x", "__VASKEL_SPOTIFY_CAPTURE__:x"},
      {"__VASKEL_SPOTIFY_CAPTURE__", std::nullopt},
      {"__vaskel_spotify_capture__:{}", std::nullopt},
      {" __VASKEL_SPOTIFY_CAPTURE__:{}", std::nullopt},
      {"Spotify – Web Player", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::optional<std::string_view> message = capture_message_in_title(c.title);
    // The view is turned into an owned string only when there is one, so an empty message and no
    // message stay distinct in the comparison.
    EXPECT_EQ(message ? std::optional<std::string>(*message) : std::nullopt, c.message);
  }
}

struct ReadCase {
  std::string name;
  std::string text;
  CaptureMessage message;
};

TEST(CaptureMessageReader, ReadsWhatTheScriptSendsAndSkipsUnknownKeys) {
  // The second track is an ordinary one to the reader: its texts get no special treatment.
  const std::vector<CapturedTrack> two_tracks = {{1, "Artist", "Title"},
                                                 {2, "Spotify", "Unavailable item #2"}};
  // The expected values are filled in the order kind, name, count, tracks, error, with {} for an
  // absent field. An empty track list is therefore spelled out as a vector, since [] gives a list
  // that is present and empty while null gives none. Positions 0 and 9999 are accepted here
  // because their range is a matter for the loop, not the reader. The largest count,
  // 18446744073709551615, is the highest value of 64 unsigned bits.
  const ReadCase cases[] = {
      {"kind alone", R"({"kind":"batch"})", {"batch"}},
      {"tracks null", R"({"kind":"done","tracks":null})", {"done"}},
      {"tracks empty", R"({"kind":"done","tracks":[]})", {"done", {}, {}, std::vector<CapturedTrack>{}}},
      {"a whole batch, keys in either order in the tracks",
       R"({"kind":"batch","playlistName":"Mix","expectedCount":750,"tracks":[)"
       R"({"position":1,"title":"Title","artist":"Artist"},)"
       R"({"position":2,"artist":"Spotify","title":"Unavailable item #2"}],"sequence":3})",
       {"batch", "Mix", 750, two_tracks}},
      {"an error", R"({"kind":"error","error":"SPOTIFY_SCROLL_PAGE_NOT_READY","sequence":1})",
       {"error", {}, {}, {}, "SPOTIFY_SCROLL_PAGE_NOT_READY"}},
      {"an empty error text", R"({"kind":"error","error":""})", {"error", {}, {}, {}, ""}},
      {"null optional fields are absent",
       R"({"kind":"batch","playlistName":null,"expectedCount":null,"error":null})", {"batch"}},
      {"unknown keys with nested values, a nested kind among them",
       R"({"sequence":1,"extra":{"a":[1,{"kind":null}],"kind":"x"},"kind":"batch","more":[[],{}]})",
       {"batch"}},
      {"an unknown key twice", R"({"kind":"batch","sequence":1,"sequence":2})", {"batch"}},
      {"unknown key inside a track",
       R"({"kind":"batch","tracks":[{"x":{"y":[]},"position":1,"artist":"A","title":"T"}]})",
       {"batch", {}, {}, std::vector<CapturedTrack>{{1, "A", "T"}}}},
      {"escapes in keys are resolved", R"({"\u006bind":"done"})", {"done"}},
      {"expected count 0 and the largest count",
       R"({"kind":"batch","expectedCount":0})", {"batch", {}, 0}},
      {"largest count", R"({"kind":"batch","expectedCount":18446744073709551615})",
       {"batch", {}, 18446744073709551615u}},
      {"positions outside the loop's range are read",
       R"({"kind":"batch","tracks":[{"position":0,"artist":"A","title":"T"},{"position":9999,"artist":"B","title":"U"}]})",
       {"batch", {}, {}, std::vector<CapturedTrack>{{0, "A", "T"}, {9999, "B", "U"}}}},
      {"white space after and before the value", " \t{\"kind\":\"batch\"} \n\r\n", {"batch"}},
      {"text outside ASCII unchanged, escaped or not",
       R"({"kind":"batch","playlistName":"Čierna \u0160kola","tracks":[{"position":1,"artist":"Ľudo","title":"Ťava"}]})",
       {"batch", "Čierna Škola", {}, std::vector<CapturedTrack>{{1, "Ľudo", "Ťava"}}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<CaptureMessage> message = read_capture_message(c.text);
    // A failed read ends the whole test, so the cases after it do not run; dereferencing the
    // message below relies on this check.
    ASSERT_TRUE(message.ok()) << message.error().message;
    EXPECT_EQ(*message, c.message);
  }
}

struct FaultCase {
  std::string name;
  std::string text;
  std::string fault;
};

// One fault anywhere refuses the message: a valid track beside a broken one is not kept. Unlike
// unknown keys, a known field may not appear twice, even if its first value was null.
TEST(CaptureMessageReader, RefusesTheWholeMessageAndSaysWhatAndWhere) {
  // Columns count from 1 and restart on each line. A wrong scalar is reported at its last
  // character, so "batch" with its quotes gives column 7 and 12 gives column 2. A wrong object or
  // array is reported at its opening bracket, a repeated field at the closing quote of its second
  // key, and a missing field at the closing brace. Text that stops too early is reported one past
  // its end: 39 characters give column 40. Numbers written as 1.0 or 1e2 are refused although
  // whole, and a count one above the 64-bit limit is read as floating point.
  const FaultCase cases[] = {
      {"empty text", "",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"byte-order mark", "\xEF\xBB\xBF{\"kind\":\"batch\"}", "unexpected byte-order mark at line 1, column 1"},
      {"an array", R"([])", "invalid type: sequence, expected struct CaptureMessage at line 1, column 1"},
      {"a string", R"("batch")", R"(invalid type: string "batch", expected struct CaptureMessage at line 1, column 7)"},
      {"a number", R"(12)", "invalid type: integer `12`, expected struct CaptureMessage at line 1, column 2"},
      {"empty object", R"({})", "missing field `kind` at line 1, column 2"},
      {"kind with a capital K", R"({"Kind":"batch"})", "missing field `kind` at line 1, column 16"},
      {"kind twice", R"({"kind":"batch","kind":"done"})", "duplicate field `kind` at line 1, column 22"},
      {"an optional field twice, first null", R"({"kind":"batch","error":null,"error":"x"})",
       "duplicate field `error` at line 1, column 36"},
      {"a field twice in a track",
       R"({"kind":"batch","tracks":[{"position":1,"position":2,"artist":"A","title":"T"}]})",
       "duplicate field `position` at line 1, column 50"},
      {"kind null", R"({"kind":null})", "invalid type: null, expected a string at line 1, column 12"},
      {"kind a number", R"({"kind":5})", "invalid type: integer `5`, expected a string at line 1, column 9"},
      {"kind an object", R"({"kind":{}})", "invalid type: map, expected a string at line 1, column 9"},
      {"name an array", R"({"kind":"batch","playlistName":[]})",
       "invalid type: sequence, expected a string at line 1, column 32"},
      {"error a boolean", R"({"kind":"error","error":true})",
       "invalid type: boolean `true`, expected a string at line 1, column 28"},
      {"count -1", R"({"kind":"batch","expectedCount":-1})",
       "invalid value: integer `-1`, expected u64 at line 1, column 34"},
      {"count 1.5", R"({"kind":"batch","expectedCount":1.5})",
       "invalid type: floating point `1.5`, expected u64 at line 1, column 35"},
      {"count 1.0", R"({"kind":"batch","expectedCount":1.0})",
       "invalid type: floating point `1.0`, expected u64 at line 1, column 35"},
      {"count 1e2", R"({"kind":"batch","expectedCount":1e2})",
       "invalid type: floating point `100.0`, expected u64 at line 1, column 35"},
      {"count in quotes", R"({"kind":"batch","expectedCount":"12"})",
       R"(invalid type: string "12", expected u64 at line 1, column 36)"},
      {"count beyond 64 bits", R"({"kind":"batch","expectedCount":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1, column 52"},
      {"tracks an object", R"({"kind":"batch","tracks":{}})",
       "invalid type: map, expected a sequence at line 1, column 26"},
      {"tracks a text", R"({"kind":"batch","tracks":"x"})",
       R"(invalid type: string "x", expected a sequence at line 1, column 28)"},
      {"a track that is a number", R"({"kind":"batch","tracks":[1]})",
       "invalid type: integer `1`, expected struct CapturedTrack at line 1, column 27"},
      {"a track that is an array", R"({"kind":"batch","tracks":[[1,"A","T"]]})",
       "invalid type: sequence, expected struct CapturedTrack at line 1, column 27"},
      {"a track without artist", R"({"kind":"batch","tracks":[{"position":1,"title":"T"}]})",
       "missing field `artist` at line 1, column 52"},
      {"a track with title null beside a valid one",
       R"({"kind":"batch","tracks":[{"position":2,"artist":"B","title":"U"},{"position":1,"artist":"A","title":null}]})",
       "invalid type: null, expected a string at line 1, column 105"},
      {"position in quotes", R"({"kind":"batch","tracks":[{"position":"1","artist":"A","title":"T"}]})",
       R"(invalid type: string "1", expected u64 at line 1, column 41)"},
      {"position null", R"({"kind":"batch","tracks":[{"position":null,"artist":"A","title":"T"}]})",
       "invalid type: null, expected u64 at line 1, column 42"},
      {"a fault on a later line", "{\n\"kind\":1}", "invalid type: integer `1`, expected a string at line 2, column 8"},
      {"a second object after the first", R"({"kind":"batch"} {"kind":"batch"})",
       "parse error at line 1, column 18: syntax error while parsing value - unexpected '{'; "
       "expected end of input"},
      {"another character after the value", R"({"kind":"batch"}x)",
       "parse error at line 1, column 17: syntax error while parsing value - invalid literal; "
       "last read: '\"batch\"}x'; expected end of input"},
      {"a trailing comma", R"({"kind":"batch",})",
       "parse error at line 1, column 17: syntax error while parsing object key - unexpected '}'; "
       "expected string literal"},
      {"a text that is not UTF-8", "{\"kind\":\"\xFF\"}",
       "parse error at line 1, column 10: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"\xEF\xBF\xBD'"},
      {"a cut-off message", R"({"kind":"batch","tracks":[{"position":1)",
       "parse error at line 1, column 40: syntax error while parsing object - unexpected end of "
       "input; expected '}'"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<CaptureMessage> message = read_capture_message(c.text);
    // Stops here if the text was accepted, because there would be no error to read.
    ASSERT_FALSE(message.ok());
    // The whole text must match, which pins the kind of fault as well as its line and column.
    EXPECT_EQ(message.error().message, c.fault);
  }
}

// An unknown value has to be skipped to its matching end however deep it goes. A reader that
// called itself once per level could run out of stack here and crash rather than return an error.
TEST(CaptureMessageReader, SkipsDeeplyNestedUnknownValuesWithoutRecursion) {
  const std::size_t depth = 100000;
  // As many closing brackets as opening ones, so the text is valid JSON and the depth alone is put
  // to the test.
  const std::string text = R"({"kind":"batch","deep":)" + std::string(depth, '[') +
                           std::string(depth, ']') + "}";
  const Result<CaptureMessage> message = read_capture_message(text);
  ASSERT_TRUE(message.ok()) << message.error().message;
  // The field read before the deep value is still there after the skip.
  EXPECT_EQ(message->kind, "batch");
}

}  // namespace
}  // namespace vaskel::spotify

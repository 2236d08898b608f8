// Every argument kind of the command table, read through the dispatcher with
// a table of test commands whose bodies only echo what they read.
#include "app/arguments.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/dispatcher.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using testing::AnswerLog;
using testing::TestHost;

// How many command bodies got past their argument reads in the current case. It is atomic because
// take_channel is an Async command, whose body may run on another thread than the test that resets
// and reads the count.
std::atomic<int> bodies_run{0};

// The argument is evaluated before the call, so the count rises only after the read inside
// `echo(...)` has succeeded. The test's expectation of 0 for a refused call rests on this: the
// refusing read has to leave the lambda before echo is entered.
Answer echo(OrderedJson value) {
  ++bodies_run;
  return value;
}

// The reads in a body run in the order written, which decides the refusal a call with several bad
// arguments gets. take_channel is the one Async row, so both modes go through the same checks.
const Command kTable[] = {
    {"take_string", CommandMode::Sync,
     [](Arguments& a) { return echo(a.read_string("root")); }},
    {"take_optional", CommandMode::Sync,
     [](Arguments& a) { return echo(optional_json(a.read_optional_string("language"))); }},
    {"take_integer", CommandMode::Sync,
     [](Arguments& a) {
       // Read but not echoed: it is here to come before the playlistId read. With {"playlistId":
       // "x"} both arguments are bad, and the message names root because this line refuses first.
       const auto root = a.read_string("root");
       // The accepted cases reach both ends of the signed 64-bit range. One above the top,
       // 9223372036854775808, still parses as an unsigned integer and is refused for its value;
       // 18446744073709551616 fits no 64-bit integer, so the parser makes it a floating point
       // number and it is refused for its type.
       return echo(a.read_integer("playlistId"));
     }},
    {"take_count", CommandMode::Sync,
     [](Arguments& a) {
       // A missing offset and a null one both answer "none", so holds() has to treat null as not
       // held; anything else, such as -1 or "2", goes on to read_count and is refused there. Both
       // branches are OrderedJson because the conditional needs one common type for a number and a
       // text.
       return echo(a.holds("offset") ? OrderedJson(a.read_count("offset")) : OrderedJson("none"));
     }},
    {"take_strings", CommandMode::Sync,
     [](Arguments& a) { return echo(a.read_strings("tracks")); }},
    {"take_mode", CommandMode::Sync,
     [](Arguments& a) {
       // Echoes the name of the value that was read, not the form it was sent in: both "complete"
       // and {"complete": null} answer "complete".
       return echo(std::string(backup::backup_mode_name(a.read_backup_mode("mode"))));
     }},
    {"take_selections", CommandMode::Sync,
     [](Arguments& a) {
       // A call with only "selectedTracks": [[-1, "u", 2]] also lacks preferences, yet its message
       // is about selectedTracks, since this read comes first and ends the body.
       const auto selected = a.read_track_selections_argument("selectedTracks");
       const auto preferences = a.read_match_preferences_argument("preferences");
       const auto locked = a.read_track_selections_argument("lockedTracks");
       // The lists are shown by their sizes and the preferences by their flags: one selected
       // track, stems preferred, cue points not, and an empty locked list give [1,true,false,0].
       return echo(OrderedJson::array({selected.size(), preferences.prefer_stems,
                                       preferences.prefer_most_cue_points, locked.size()}));
     }},
    {"take_channel", CommandMode::Async,
     [](Arguments& a) {
       // The argument is an object that carries the channel's id under "__vaskelChannel"; a bare
       // string such as "c1" is refused here, before anything is sent.
       auto channel = a.read_channel("onProgress");
       // Sent before the body returns its answer. The channel test below waits for the answer
       // alone and then looks for this message, so it depends on that order.
       channel->send(R"({"stage":"preparing"})");
       return echo(nullptr);
     }},
};

// One call and its expected outcome. A resolved answer is written as compact JSON, so a text
// carries its own quotes, as in "\"none\"", while a rejection is written as the bare message and
// turned into JSON by the test.
struct Case {
  std::string command;
  std::string args;
  bool resolved;
  std::string answer;  // the resolved JSON, or the rejection message
};

// Messages are compared whole, so a changed word, type name or command name in a refusal fails
// here.
TEST(ArgumentReaders, ReadEveryKindOrRefuseBeforeTheBodyRuns) {
  // Members without the outer braces, so that a case can join them into one object or leave one
  // out to get a missing key.
  const std::string sel = R"("selectedTracks": [[1, "u", 2]])";
  const std::string prefs = R"("preferences": {"preferStems": true, "preferMostCuePoints": false})";
  // Arguments are kept as JSON text because the spelling of a number decides its type: 12 is an
  // integer, while 12.0 and 1e2 are floating point, the latter reported as `100.0`.
  const Case cases[] = {
      // string
      {"take_string", R"({"root": "/media/usb"})", true, R"("/media/usb")"},
      {"take_string", R"({"root": "/media/usb", "extra": {"a": 1}})", true, R"("/media/usb")"},
      {"take_string", R"({})", false,
       "invalid args `root` for command `take_string`: command take_string missing required "
       "key root"},
      {"take_string", R"({"root": 5})", false,
       "invalid args `root` for command `take_string`: invalid type: integer `5`, expected a "
       "string"},
      {"take_string", R"({"root": null})", false,
       "invalid args `root` for command `take_string`: invalid type: null, expected a string"},
      // optional string
      {"take_optional", R"({})", true, "null"},
      {"take_optional", R"({"language": null})", true, "null"},
      {"take_optional", R"({"language": "sk"})", true, R"("sk")"},
      {"take_optional", R"({"language": 3})", false,
       "invalid args `language` for command `take_optional`: invalid type: integer `3`, "
       "expected a string"},
      // a count, read only where the object holds it
      {"take_count", R"({"offset": 0})", true, "0"},
      {"take_count", R"({"offset": 18446744073709551615})", true, "18446744073709551615"},
      {"take_count", R"({})", true, "\"none\""},
      {"take_count", R"({"offset": null})", true, "\"none\""},
      {"take_count", R"({"offset": -1})", false,
       "invalid args `offset` for command `take_count`: invalid value: integer `-1`, expected u64"},
      {"take_count", R"({"offset": 2.0})", false,
       "invalid args `offset` for command `take_count`: invalid type: floating point `2.0`, "
       "expected u64"},
      {"take_count", R"({"offset": "2"})", false,
       "invalid args `offset` for command `take_count`: invalid type: string \"2\", expected u64"},
      {"take_count", R"({"offset": true})", false,
       "invalid args `offset` for command `take_count`: invalid type: boolean `true`, expected u64"},
      // 64-bit integer
      {"take_integer", R"({"root": "r", "playlistId": 12})", true, "12"},
      {"take_integer", R"({"root": "r", "playlistId": -9223372036854775808})", true,
       "-9223372036854775808"},
      {"take_integer", R"({"root": "r", "playlistId": 9223372036854775807})", true,
       "9223372036854775807"},
      {"take_integer", R"({"root": "r", "playlistId": 12.0})", false,
       "invalid args `playlistId` for command `take_integer`: invalid type: floating point "
       "`12.0`, expected i64"},
      {"take_integer", R"({"root": "r", "playlistId": 1e2})", false,
       "invalid args `playlistId` for command `take_integer`: invalid type: floating point "
       "`100.0`, expected i64"},
      {"take_integer", R"({"root": "r", "playlistId": "12"})", false,
       "invalid args `playlistId` for command `take_integer`: invalid type: string \"12\", "
       "expected i64"},
      {"take_integer", R"({"root": "r", "playlistId": 9223372036854775808})", false,
       "invalid args `playlistId` for command `take_integer`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
      {"take_integer", R"({"root": "r", "playlistId": 18446744073709551616})", false,
       "invalid args `playlistId` for command `take_integer`: invalid type: floating point "
       "`1.8446744073709552e+19`, expected i64"},
      {"take_integer", R"({"root": "r"})", false,
       "invalid args `playlistId` for command `take_integer`: command take_integer missing "
       "required key playlistId"},
      // Arguments are read in order: the first refused one is reported.
      {"take_integer", R"({"playlistId": "x"})", false,
       "invalid args `root` for command `take_integer`: command take_integer missing "
       "required key root"},
      // list of strings
      {"take_strings", R"({"tracks": []})", true, "[]"},
      {"take_strings", R"({"tracks": ["a", "b"]})", true, R"(["a","b"])"},
      {"take_strings", R"({"tracks": ["a", 1]})", false,
       "invalid args `tracks` for command `take_strings`: invalid type: integer `1`, "
       "expected a string"},
      {"take_strings", R"({"tracks": null})", false,
       "invalid args `tracks` for command `take_strings`: invalid type: null, expected a "
       "sequence"},
      {"take_strings", R"({"tracks": "a"})", false,
       "invalid args `tracks` for command `take_strings`: invalid type: string \"a\", "
       "expected a sequence"},
      // BackupMode
      {"take_mode", R"({"mode": "database"})", true, R"("database")"},
      {"take_mode", R"({"mode": "complete"})", true, R"("complete")"},
      {"take_mode", R"({"mode": "Complete"})", false,
       "invalid args `mode` for command `take_mode`: unknown variant `Complete`, expected "
       "`database` or `complete`"},
      {"take_mode", R"({"mode": " database"})", false,
       "invalid args `mode` for command `take_mode`: unknown variant ` database`, expected "
       "`database` or `complete`"},
      {"take_mode", R"({"mode": {"complete": null}})", true, R"("complete")"},
      {"take_mode", R"({"mode": {"Complete": null}})", false,
       "invalid args `mode` for command `take_mode`: unknown variant `Complete`, expected "
       "`database` or `complete`"},
      {"take_mode", R"({"mode": {"complete": 1}})", false,
       "invalid args `mode` for command `take_mode`: invalid type: integer `1`, expected unit "
       "variant"},
      {"take_mode", R"({"mode": {"database": null, "complete": null}})", false,
       "invalid args `mode` for command `take_mode`: invalid value: map, expected map with a "
       "single key"},
      {"take_mode", R"({"mode": {}})", false,
       "invalid args `mode` for command `take_mode`: invalid value: map, expected map with a "
       "single key"},
      {"take_mode", R"({"mode": 1})", false,
       "invalid args `mode` for command `take_mode`: invalid type: integer `1`, expected "
       "string or map"},
      {"take_mode", R"({"mode": null})", false,
       "invalid args `mode` for command `take_mode`: invalid type: null, expected string or "
       "map"},
      {"take_mode", R"({})", false,
       "invalid args `mode` for command `take_mode`: command take_mode missing required key "
       "mode"},
      // MatchPreferences and lists of TrackSelection, in reading order
      {"take_selections", "{" + sel + ", " + prefs + R"(, "lockedTracks": []})", true,
       "[1,true,false,0]"},
      {"take_selections", "{" + sel + R"(, "lockedTracks": []})", false,
       "invalid args `preferences` for command `take_selections`: command take_selections "
       "missing required key preferences"},
      {"take_selections", "{" + sel + R"(, "preferences": {}, "lockedTracks": []})", false,
       "invalid args `preferences` for command `take_selections`: missing field "
       "`preferStems`"},
      {"take_selections", "{" + sel + ", " + prefs + R"(, "lockedTracks": null})", false,
       "invalid args `lockedTracks` for command `take_selections`: invalid type: null, "
       "expected a sequence"},
      {"take_selections", R"({"selectedTracks": [[-1, "u", 2]]})", false,
       "invalid args `selectedTracks` for command `take_selections`: invalid value: integer "
       "`-1`, expected u64"},
      // channel
      {"take_channel", R"({"onProgress": {"__vaskelChannel": "c1"}})", true, "null"},
      {"take_channel", R"({"onProgress": "c1"})", false,
       "invalid args `onProgress` for command `take_channel`: invalid type: string \"c1\", "
       "expected a channel"},
      {"take_channel", R"({})", false,
       "invalid args `onProgress` for command `take_channel`: command take_channel missing "
       "required key onProgress"},
  };
  for (const Case& c : cases) {
    // The cases share the expectations below, so a failure needs the command and its arguments to
    // tell which one broke.
    SCOPED_TRACE(c.command + " " + c.args);
    // A new host and log for each case, so that the first logged answer can only belong to this
    // call.
    TestHost host;
    AnswerLog log;
    // Has to come before dispatch, since the body may run, and count itself, during that call.
    bodies_run = 0;
    dispatch(kTable, host, TestHost::call(c.command, json::parse(c.args), log));
    // Waiting also orders the check of the count: echo raises it before its answer exists, so once
    // an answer is logged the count is final even for the Async command.
    const auto answer = log.wait_for(1).front();
    EXPECT_EQ(answer.resolved, c.resolved);
    // A rejection arrives as a JSON string, so the expected message is encoded the same way; the
    // quotes around "2" in a refusal are then escaped on both sides.
    EXPECT_EQ(answer.json, c.resolved ? c.answer : compact_json(OrderedJson(c.answer)));
    EXPECT_EQ(bodies_run.load(), c.resolved ? 1 : 0);
  }
}

// The cases above see only the null answer of take_channel; this one checks that its message is
// filed under the id given in the call, here "p".
TEST(ArgumentReaders, ChannelMessagesReachTheChannelNamedInTheCall) {
  TestHost host;
  AnswerLog log;
  dispatch(kTable, host,
           TestHost::call("take_channel", json::parse(R"({"onProgress": {"__vaskelChannel": "p"}})"),
                          log));
  // The answer itself is not looked at; the wait is needed because the Async body may still be
  // running when dispatch returns.
  log.wait_for(1);
  // Comparing the whole list also catches a message delivered twice, and the text must match what
  // the body sent character for character.
  EXPECT_EQ(host.channel_messages("p"), std::vector<std::string>{R"({"stage":"preparing"})"});
}

}  // namespace
}  // namespace vaskel::app

/*
 * Drives the import preview command through a TestHost, so argument parsing, the run itself and
 * the progress channel are exercised together. A successful call is judged by the key order of its
 * answer, the counts against the fixture library and list, and the first and last progress
 * messages. The refusal test starts from one well-formed argument set and damages a single key at
 * a time. It keeps one host for the whole table, because its last check looks at everything the
 * channel received over all the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "common/json.hpp"
#include "support/preview_library.hpp"
#include "support/fixture_files.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

// Builds the object form in which a channel argument is recognised. The bare string "1" is refused
// further down with "expected a channel".
json channel(const std::string& id) { return {{"__vaskelChannel", id}}; }

TEST(PreviewPlaylistImportCommand, RunsAsATask) {
  // The table is kept in a local so that `found` and `table.end()` belong to the same container,
  // which outlives the search.
  const auto table = command_table();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [](const Command& c) { return c.name == "preview_playlist_import"; });
  // Has to stop the test here, since the next line dereferences `found`.
  ASSERT_NE(found, table.end());
  EXPECT_EQ(found->mode, CommandMode::Async);
}

TEST(PreviewPlaylistImportCommand, AnswersThePreviewAndSendsItsProgressOnTheCallsChannel) {
  const testing::PreviewLibrary fixture = testing::make_preview_library();
  TestHost host;
  const RecordedAnswer answer =
      host.invoke("preview_playlist_import", {{"root", fixture.library->root().string()},
                                              {"txtPath", fixture.list.string()},
                                              {"preferences", {{"preferStems", true}, {"preferMostCuePoints", false}}},
                                              {"lockedTracks", json::array()},
                                              {"onProgress", channel("7")}});
  ASSERT_TRUE(answer.resolved) << answer.json;
  const json preview = json::parse(answer.json);
  std::vector<std::string> keys;
  // nlohmann::json sorts object keys, which would hide a changed order, so the same text is parsed
  // a second time into OrderedJson.
  const OrderedJson in_order = OrderedJson::parse(answer.json);
  for (const auto& [key, value] : in_order.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"fileName", "requestedCount", "matchedCount", "notMatchedCount",
                                            "duplicateCount", "results", "scanSummary"}));
  EXPECT_EQ(preview["fileName"], "my set.txt");
  EXPECT_EQ(preview["requestedCount"], 7);
  EXPECT_EQ(preview["matchedCount"], 2);
  // Matched and unmatched lines add up to the request: 2 + 5 = 7. Likewise the scan summary below
  // splits its 7 records into 4 + 1 + 2.
  EXPECT_EQ(preview["notMatchedCount"], 5);
  EXPECT_EQ(preview["duplicateCount"], 1);
  EXPECT_EQ(preview["scanSummary"],
            (json{{"totalRecords", 7}, {"eligibleTracks", 4}, {"excludedStreaming", 1}, {"excludedUnavailable", 2}}));
  ASSERT_EQ(preview["results"].size(), 7u);
  EXPECT_EQ(preview["results"][0]["status"], "matched");
  EXPECT_EQ(preview["results"][0]["matchedTrack"]["soundSwitch"], true);

  // The id is the one wrapped by channel("7") in the call above.
  const std::vector<std::string> messages = host.channel_messages("7");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), R"({"stage":"preparing","completed":0,"total":0})");
  EXPECT_EQ(messages.back(), R"({"stage":"results","completed":0,"total":0})");
}

// Arguments are read in order and the first refused one answers; no work
// starts, so no progress is sent.
TEST(PreviewPlaylistImportCommand, RefusesTheFirstArgumentThatCannotBeRead) {
  // The paths do not exist, so even this complete set ends in a rejection, but one that comes
  // after the arguments were read.
  const json good = {{"root", "/nowhere"},
                     {"txtPath", "/nowhere/list.txt"},
                     {"preferences", {{"preferStems", false}, {"preferMostCuePoints", false}}},
                     {"lockedTracks", json::array()},
                     {"onProgress", channel("1")}};
  // Both helpers change a copy, so `good` stays complete for the cases that follow.
  const auto without = [&](const char* key) {
    json args = good;
    args.erase(key);
    return args;
  };
  const auto with = [&](const char* key, json value) {
    json args = good;
    args[key] = std::move(value);
    return args;
  };
  const struct {
    json args;
    std::string rejection;
  } cases[] = {
      {json::object(),
       "invalid args `root` for command `preview_playlist_import`: "
       "command preview_playlist_import missing required key root"},
      {with("txtPath", 5),
       "invalid args `txtPath` for command `preview_playlist_import`: "
       "invalid type: integer `5`, expected a string"},
      {without("preferences"),
       "invalid args `preferences` for command `preview_playlist_import`: "
       "command preview_playlist_import missing required key preferences"},
      {with("preferences", {{"preferStems", true}}),
       "invalid args `preferences` for command `preview_playlist_import`: missing field `preferMostCuePoints`"},
      {with("lockedTracks", nullptr),
       "invalid args `lockedTracks` for command `preview_playlist_import`: "
       "invalid type: null, expected a sequence"},
      {without("onProgress"),
       "invalid args `onProgress` for command `preview_playlist_import`: "
       "command preview_playlist_import missing required key onProgress"},
      {with("onProgress", "1"),
       "invalid args `onProgress` for command `preview_playlist_import`: "
       "invalid type: string \"1\", expected a channel"},
      {good, "The selected drive no longer contains an Engine DJ library."},
  };
  TestHost host;
  // The cases follow the reading order root, txtPath, preferences, lockedTracks, onProgress. The
  // empty object lacks all five keys and is answered for root alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const RecordedAnswer answer = host.invoke("preview_playlist_import", c.args);
    EXPECT_FALSE(answer.resolved);
    // A rejection travels as a JSON string, so the expected text is encoded too; this adds the
    // outer quotes and escapes those around "1" in the channel case.
    EXPECT_EQ(answer.json, compact_json(OrderedJson(c.rejection)));
  }
  // Only the last call got as far as reporting.
  EXPECT_EQ(host.channel_messages("1"),
            (std::vector<std::string>{R"({"stage":"preparing","completed":0,"total":0})"}));
}

}  // namespace
}  // namespace vaskel::app

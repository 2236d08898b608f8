// The dispatcher's side of create_playlist_from_txt: its arguments are read
// in their order and the first that cannot be read answers, before the
// body looks at any library.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "common/json.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using json = nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

// Each row supplies what the row before lacked, so the refusal moves on by one argument.
// Reordering how the command reads its arguments breaks these rows.
TEST(CreatePlaylistCommand, RefusesTheFirstArgumentThatCannotBeReadInItsOrder) {
  const json preferences = {{"preferStems", false}, {"preferMostCuePoints", false}};
  // Serves as both selectedTracks and lockedTracks. It is well formed, as the preferences are, so
  // no row is refused for the contents of either.
  const json picks = json::array({{{"lineNumber", 4u}, {"databaseUuid", "db"}, {"originTrackId", 1}}});
  const std::string prefix = "invalid args `";
  // The pieces join into one sentence: for root they give "invalid args `root` for command
  // `create_playlist_from_txt`: command create_playlist_from_txt missing required key root".
  const std::string command = "` for command `create_playlist_from_txt`: ";
  const std::string missing = "command create_playlist_from_txt missing required key ";
  // backupDestination has two rows of its own: the number 5 is refused for its type, while null is
  // accepted and reading goes on to selectedTracks. The last row has everything, so the missing
  // library at /nowhere is what the body reports.
  const struct {
    json args;
    std::string rejection;
  } cases[] = {
      {json::object(), prefix + "root" + command + missing + "root"},
      {{{"root", "/nowhere"}}, prefix + "playlistName" + command + missing + "playlistName"},
      {{{"root", "/nowhere"}, {"playlistName", "Friday"}}, prefix + "txtPath" + command + missing + "txtPath"},
      {{{"root", "/nowhere"}, {"playlistName", "Friday"}, {"txtPath", "/nowhere.txt"}, {"backupDestination", 5}},
       prefix + "backupDestination" + command + "invalid type: integer `5`, expected a string"},
      {{{"root", "/nowhere"}, {"playlistName", "Friday"}, {"txtPath", "/nowhere.txt"}, {"backupDestination", nullptr}},
       prefix + "selectedTracks" + command + missing + "selectedTracks"},
      {{{"root", "/nowhere"},
        {"playlistName", "Friday"},
        {"txtPath", "/nowhere.txt"},
        {"backupDestination", nullptr},
        {"selectedTracks", picks}},
       prefix + "preferences" + command + missing + "preferences"},
      {{{"root", "/nowhere"},
        {"playlistName", "Friday"},
        {"txtPath", "/nowhere.txt"},
        {"backupDestination", nullptr},
        {"selectedTracks", picks},
        {"preferences", preferences}},
       prefix + "lockedTracks" + command + missing + "lockedTracks"},
      // Every argument read: the body answers, from the inspection.
      {{{"root", "/nowhere"},
        {"playlistName", "Friday"},
        {"txtPath", "/nowhere.txt"},
        {"backupDestination", nullptr},
        {"selectedTracks", picks},
        {"preferences", preferences},
        {"lockedTracks", picks}},
       "No Engine DJ Database2 structure found. Expected: Engine Library/Database2 with at least one .db file."},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const RecordedAnswer answer = host.invoke("create_playlist_from_txt", c.args);
    EXPECT_FALSE(answer.resolved);
    // The answer is compared as JSON text, so the expected sentence is serialized first.
    EXPECT_EQ(answer.json, compact_json(OrderedJson(c.rejection)));
  }
}

}  // namespace
}  // namespace vaskel::app

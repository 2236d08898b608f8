/*
 * Runs the commands that open, save and read track lists against scripted file dialogs, and
 * compares the JSON they answer. The dialogs serve two purposes: they feed a queued path to the
 * command, and their record of shown requests proves whether a refused call got as far as asking
 * the user. The last test crosses three commands with three unsuitable inputs. It invokes each
 * pair on a host of its own inside a bounded child, so one stuck command cannot hold up the rest.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "common/json.hpp"
#include "matching/track_list_text.hpp"
#include "support/forked_child.hpp"
#include "support/preview_library.hpp"
#include "support/fixture_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

TEST(PickTrackListFileCommand, AnswersTheFileOrNullWithALocalizedTitle) {
  vaskel::testing::TempDir dir;
  const std::filesystem::path path = dir.path() / "set.txt";
  // The stream is a temporary and closes at the end of this statement, so the bytes are in the
  // file before the command reads it. The text ends in a newline and still counts as two lines,
  // not three.
  std::ofstream(path, std::ios::binary) << "A - Song\nB - Other\n";
  TestHost host;
  // Only one answer is queued. The second call finds none left, which stands for a user who
  // cancels.
  host.scripted_dialogs().add_answer(path);
  const RecordedAnswer picked = host.invoke("pick_track_list_file", {{"language", "sk"}});
  EXPECT_TRUE(picked.resolved);
  EXPECT_EQ(picked.json, compact_json(OrderedJson{{"path", path.string()},
                                                   {"fileName", "set.txt"},
                                                   {"lineCount", 2},
                                                   {"sourceKind", "txt"},
                                                   {"playlistName", nullptr}}));
  // Without a language argument the command still runs and uses the English title checked below.
  const RecordedAnswer cancelled = host.invoke("pick_track_list_file");
  EXPECT_TRUE(cancelled.resolved);
  EXPECT_EQ(cancelled.json, "null");
  // Guards the two index accesses that follow; the cancelled dialog is recorded as well.
  ASSERT_EQ(host.scripted_dialogs().shown().size(), 2u);
  EXPECT_EQ(host.scripted_dialogs().shown()[0].title, "Vyber TXT zoznam skladieb");
  EXPECT_EQ(host.scripted_dialogs().shown()[1].title, "Select a TXT track list");

  // A language of the wrong type is refused before the dialog opens, so the count of shown dialogs
  // stays at 2.
  const RecordedAnswer refused = host.invoke("pick_track_list_file", {{"language", 3}});
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(host.scripted_dialogs().shown().size(), 2u);
}

TEST(SaveNotFoundTrackListCommand, ReadsItsArgumentsInOrderAndSaves) {
  vaskel::testing::TempDir dir;
  TestHost host;
  const std::filesystem::path chosen = dir.path() / "out.txt";
  host.scripted_dialogs().add_answer(chosen);
  const RecordedAnswer saved = host.invoke(
      "save_not_found_track_list", {{"playlistName", "Set"}, {"tracks", {"a", " b "}}, {"language", "de"}});
  EXPECT_TRUE(saved.resolved);
  EXPECT_EQ(saved.json, compact_json(OrderedJson(chosen.string())));
  // The title follows the language "de", while the proposed name is the playlist name "Set" plus a
  // suffix that is not in that language.
  ASSERT_EQ(host.scripted_dialogs().shown().size(), 1u);
  EXPECT_EQ(host.scripted_dialogs().shown()[0].title, "Nicht gefundene Titel speichern");
  EXPECT_EQ(host.scripted_dialogs().shown()[0].proposed_name, "Set-nenajdene-skladby.txt");

  // The first two cases each hold two faults, to pin the reading order. The first lacks
  // playlistName and has a number among its tracks, and playlistName is reported. The second has
  // bad tracks and a bad language, and tracks is reported. The third reads well and is refused for
  // its empty list.
  const struct {
    json args;
    std::string rejection;
  } refused[] = {
      {{{"tracks", {"a", 1}}},
       "invalid args `playlistName` for command `save_not_found_track_list`: "
       "command save_not_found_track_list missing required key playlistName"},
      {{{"playlistName", "Set"}, {"tracks", {"a", 1}}, {"language", 5}},
       "invalid args `tracks` for command `save_not_found_track_list`: "
       "invalid type: integer `1`, expected a string"},
      {{{"playlistName", "Set"}, {"tracks", json::array()}},
       "There are no missing tracks to save."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.dump());
    const RecordedAnswer answer = host.invoke("save_not_found_track_list", c.args);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, compact_json(OrderedJson(c.rejection)));
  }
  // Still the one dialog of the successful save: none of the refused calls opened another.
  EXPECT_EQ(host.scripted_dialogs().shown().size(), 1u);
}

// Every command that reads a track list (the pick, the preview and the
// write, which runs the preview again) refuses what is no regular file of
// bounded size at once. Each call runs in a bounded child: a command that
// waited on a named pipe or read /dev/zero without end fails its case.
TEST(TrackListCommands, RefuseAListThatIsNoRegularFileOfBoundedSize) {
  const testing::PreviewLibrary fixture = testing::make_preview_library();
  vaskel::testing::TempDir dir;
  const std::filesystem::path fifo = dir.path() / "pipe.txt";
  // No process opens the other end, so a plain blocking open for reading would wait here for good.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path over = dir.path() / "over.txt";
  // One byte past the bound, made of newlines only. The file is regular, so its size alone is the
  // reason for the refusal.
  std::ofstream(over, std::ios::binary) << std::string(matching::kMaxTrackListBytes + 1, '\n');

  const json preferences = {{"preferStems", false}, {"preferMostCuePoints", false}};
  // The library is a real one, so a rejection cannot come from the root and must concern the list.
  const std::string root = fixture.library->root().string();
  // This command takes no path argument. The list reaches it through the dialog, and the answer
  // must therefore be queued before the call.
  const auto pick = [](TestHost& host, const std::filesystem::path& list) {
    host.scripted_dialogs().add_answer(list);
    return host.invoke("pick_track_list_file");
  };
  const auto preview = [&](TestHost& host, const std::filesystem::path& list) {
    return host.invoke("preview_playlist_import", {{"root", root},
                                                   {"txtPath", list.string()},
                                                   {"preferences", preferences},
                                                   {"lockedTracks", json::array()},
                                                   {"onProgress", {{"__vaskelChannel", "1"}}}});
  };
  // Takes the same parameters as the other two helpers, so that all three fit the `command` field
  // of the table.
  const auto write = [&](TestHost& host, const std::filesystem::path& list) {
    return host.invoke("create_playlist_from_txt", {{"root", root},
                                                    {"playlistName", "Friday"},
                                                    {"txtPath", list.string()},
                                                    {"backupDestination", nullptr},
                                                    {"selectedTracks", json::array()},
                                                    {"preferences", preferences},
                                                    {"lockedTracks", json::array()}});
  };
  const std::string not_regular = compact_json(OrderedJson(matching::kTrackListNotRegularMessage));
  const std::string too_large = compact_json(OrderedJson(matching::kTrackListTooLargeMessage));
  const struct {
    std::string name;
    std::function<RecordedAnswer(TestHost&, const std::filesystem::path&)> command;
    std::filesystem::path list;
    std::string rejection;
  } cases[] = {
      {"pick a named pipe", pick, fifo, not_regular},
      {"pick /dev/zero", pick, "/dev/zero", not_regular},
      {"pick a list one byte over the bound", pick, over, too_large},
      {"preview a named pipe", preview, fifo, not_regular},
      {"preview /dev/zero", preview, "/dev/zero", not_regular},
      {"preview a list one byte over the bound", preview, over, too_large},
      {"write from a named pipe", write, fifo, not_regular},
      {"write from /dev/zero", write, "/dev/zero", not_regular},
      {"write from a list one byte over the bound", write, over, too_large},
  };
  // Three commands times three lists gives nine cases, and the expected text depends on the list
  // alone: the pipe and /dev/zero share one message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The host is created inside the callback, so no state passes from one case to the next. Flag
    // and JSON are joined into one string, which lets a single comparison cover both: a call that
    // resolved would differ in its first word.
    const auto answer = vaskel::testing::run_bounded([&] {
      TestHost host;
      const RecordedAnswer answered = c.command(host, c.list);
      return (answered.resolved ? "resolved " : "rejected ") + answered.json;
    });
    EXPECT_EQ(answer, "rejected " + c.rejection);
  }
}

}  // namespace
}  // namespace vaskel::app

#include <gtest/gtest.h>

#include <fstream>

#include "common/json.hpp"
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
  std::ofstream(path, std::ios::binary) << "A - Song\nB - Other\n";
  TestHost host;
  host.scripted_dialogs().add_answer(path);
  const RecordedAnswer picked = host.invoke("pick_track_list_file", {{"language", "sk"}});
  EXPECT_TRUE(picked.resolved);
  EXPECT_EQ(picked.json, compact_json(OrderedJson{{"path", path.string()},
                                                   {"fileName", "set.txt"},
                                                   {"lineCount", 2},
                                                   {"sourceKind", "txt"},
                                                   {"playlistName", nullptr}}));
  const RecordedAnswer cancelled = host.invoke("pick_track_list_file");
  EXPECT_TRUE(cancelled.resolved);
  EXPECT_EQ(cancelled.json, "null");
  ASSERT_EQ(host.scripted_dialogs().shown().size(), 2u);
  EXPECT_EQ(host.scripted_dialogs().shown()[0].title, "Vyber TXT zoznam skladieb");
  EXPECT_EQ(host.scripted_dialogs().shown()[1].title, "Select a TXT track list");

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
  ASSERT_EQ(host.scripted_dialogs().shown().size(), 1u);
  EXPECT_EQ(host.scripted_dialogs().shown()[0].title, "Nicht gefundene Titel speichern");
  EXPECT_EQ(host.scripted_dialogs().shown()[0].proposed_name, "Set-nenajdene-skladby.txt");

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
  EXPECT_EQ(host.scripted_dialogs().shown().size(), 1u);
}

}  // namespace
}  // namespace vaskel::app

// Every command that answers a path the user chose or a drive it found
// answers a text that names that same file again, or refuses it: a name
// that is not valid UTF-8 would come back with U+FFFD in its place and name
// another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/json.hpp"
#include "common/text.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

std::string refusal(const fs::path& path) {
  return compact_json(OrderedJson("Cannot use " + path_text(path) +
                                  ": its name is not valid UTF-8, so it could not be found again "
                                  "under the same name."));
}

TEST(PathChoice, EveryPickerRefusesANameThatIsNotUtf8) {
  vaskel::testing::TempDir dir;
  const fs::path folder = dir.path() / "lib\xE9";
  fs::create_directory(folder);
  const fs::path list = folder / "set.txt";
  std::ofstream(list) << "A - B\n";
  const fs::path saved = dir.path() / "missing\xE9.txt";
  const struct {
    std::string command;
    json args;
    fs::path chosen;
  } cases[] = {
      {"pick_engine_media", json::object(), folder},
      {"pick_backup_folder", json::object(), folder},
      {"pick_restore_target", json::object(), folder},
      {"pick_track_list_file", json::object(), list},
      {"pick_backup_archive", json::object(), folder / "x.vaskel-backup"},
      {"pick_backup_archive_path", {{"root", dir.path().string()}, {"mode", "complete"}},
       folder / "x.vaskel-backup"},
      {"save_not_found_track_list", {{"playlistName", "Set"}, {"tracks", {"A - B"}}}, saved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TestHost host;
    host.scripted_dialogs().add_answer(c.chosen);
    const RecordedAnswer answer = host.invoke(c.command, c.args);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, refusal(c.chosen));
  }
  EXPECT_FALSE(fs::exists(saved));  // refused before anything was written
}

TEST(PathChoice, DriveDetectionLeavesOutALibraryWhoseNameIsNotUtf8) {
  vaskel::testing::TempDir dir;
  const fs::path bad = dir.path() / "lib\xE9", good = dir.path() / "lib\xC3\xA9";
  for (const fs::path& root : {bad, good}) {
    fs::create_directories(root / "Engine Library/Database2");
    std::ofstream(root / "Engine Library/Database2/m.db") << "";
  }
  TestHost host;
  host.set_drive_roots({bad, good});
  const json found = json::parse(host.invoke("detect_engine_media").json);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["root"], good.string());
}

}  // namespace
}  // namespace vaskel::app

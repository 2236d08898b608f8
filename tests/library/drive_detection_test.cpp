/*
 * Checks how Engine DJ libraries are found on drive roots, using real folders below a temporary
 * one. The first test hands a list of roots straight to the detection and compares whole structs;
 * the second goes through the host's command and compares the JSON text it answers. A root that is
 * missing or holds no library adds nothing and stops nothing, so later roots are still reported.
 */
#include "library/drive_detection.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_host.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestHost;

// The files stay empty, so a library here is recognised by its paths alone. The parent folders
// come first because an ofstream creates none and would fail silently.
void make_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "";
}

TEST(DriveDetection, ListsTheLibrariesOfTheReadableRootsInOrder) {
  TempDir temp;
  const fs::path d = temp.path() / "D", e = temp.path() / "E", f = temp.path() / "F";
  const fs::path g = temp.path() / "G", h = temp.path() / "H";
  make_file(d / "Engine Library/Database2/m.db");
  make_file(e / "Engine Library/Database2/hm.db");       // no main database
  make_file(f / "Music/track.mp3");                      // no library
  make_file(g / "ENGINE LIBRARY/Database2/M.DB");        // another spelling
  make_file(h / "Engine Library/Database2/m.db");

  // With h before d, a result sorted by path would fail: the order given must be kept, and the
  // missing root in the middle must not end the scan.
  const std::vector<fs::path> roots = {h, d, temp.path() / "gone", e, f, g};
  const auto found = detect_engine_media(roots);
  const auto media = [](const fs::path& root, const fs::path& database, bool present) {
    return DetectedMedia{.root = root.string(),
                         .library_path = (root / "Engine Library").string(),
                         .database_path = database.string(),
                         .main_database_present = present};
  };
  // E is reported although it has only hm.db: its database path still names the absent m.db, and
  // the flag is false.
  EXPECT_EQ(found, (std::vector<DetectedMedia>{
                       media(h, h / "Engine Library/Database2/m.db", true),
                       media(d, d / "Engine Library/Database2/m.db", true),
                       media(e, e / "Engine Library/Database2/m.db", false),
                   }));
  // On a case-sensitive file system "ENGINE LIBRARY" is another folder: a
  // drive root is only looked at through the literal "Engine Library".
  EXPECT_EQ(detect_candidate(g), std::nullopt);
  EXPECT_TRUE(detect_engine_media({}).empty());
}

TEST(DriveDetection, TheCommandScansTheHostsRootsAndNeverFails) {
  TempDir temp;
  make_file(temp.path() / "stick/Engine Library/Database2/m.db");
  TestHost host;
  EXPECT_EQ(host.invoke("detect_engine_media").json, "[]");
  host.set_drive_roots({temp.path() / "missing", temp.path() / "stick"});
  const auto answer = host.invoke("detect_engine_media", {{"ignored", 1}});
  EXPECT_TRUE(answer.resolved);
  const std::string root = (temp.path() / "stick").string();
  EXPECT_EQ(answer.json, "[{\"root\":\"" + root + "\",\"libraryPath\":\"" + root +
                             "/Engine Library\",\"databasePath\":\"" + root +
                             "/Engine Library/Database2/m.db\",\"mainDatabasePresent\":true}]");
}

}  // namespace
}  // namespace vaskel::library

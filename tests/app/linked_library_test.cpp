// A library reached through a symbolic link, previewed and then written
// through the command table: the preview and the write find a track's
// audio file the same way, so every line the preview matched is written
// and nothing else. The library folder is the one the chosen root reaches
// (links not resolved) and a track's file must lie inside that root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/playlist_writes.hpp"
#include "support/preview_library.hpp"
#include "support/fixture_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

// The line numbers and tracks of the matched rows of a preview, or of the
// added rows of a write.
std::vector<json> line_tracks(const json& rows) {
  std::vector<json> found;
  for (const json& row : rows) {
    if (row["status"] != "matched") continue;
    found.push_back({row["lineNumber"], row["matchedTrack"]["databaseUuid"], row["matchedTrack"]["originTrackId"]});
  }
  return found;
}

struct Agreement {
  std::vector<json> previewed;
  std::vector<json> written;
};

Agreement preview_then_write(const fs::path& root, const fs::path& list) {
  TestHost host;
  const RecordedAnswer preview =
      host.invoke("preview_playlist_import", testing::preview_import_arguments(root, list));
  EXPECT_TRUE(preview.resolved) << preview.json;
  const RecordedAnswer created =
      host.invoke("create_playlist_from_txt", testing::create_playlist_arguments(root, "Linked", list));
  EXPECT_TRUE(created.resolved) << created.json;
  if (!preview.resolved || !created.resolved) return {};
  return {line_tracks(json::parse(preview.json)["results"]), line_tracks(json::parse(created.json)["added"])};
}

// "Engine Library/Database2" is a link to the database folder of a library
// elsewhere; the music lies beside the chosen "Engine Library" folder.
TEST(LinkedLibrary, ALinkedDatabaseFolderFindsTheMusicBesideTheChosenLibraryFolder) {
  const testing::PreviewLibrary fixture = testing::make_preview_library();
  const testing::TempDir elsewhere;
  const fs::path moved = elsewhere.path() / "Engine Library" / "Database2";
  fs::create_directories(moved.parent_path());
  fs::rename(fixture.library->database_folder(), moved);
  fs::create_directory_symlink(moved, fixture.library->database_folder());

  const Agreement agreement = preview_then_write(fixture.library->root(), fixture.list);
  EXPECT_EQ(agreement.previewed.size(), 2u);
  EXPECT_EQ(agreement.written, agreement.previewed);
}

// "Engine Library" is a link to a library on another drive, with its music
// beside it there: those files lie outside the chosen root and count for
// neither; a track whose file is inside the chosen root counts for both.
TEST(LinkedLibrary, ALinkedLibraryFolderCountsOnlyTheMusicInsideTheChosenRoot) {
  const testing::PreviewLibrary fixture = testing::make_preview_library();
  testing::EngineLibrary& library = *fixture.library;
  library.add_track({.title = "Root", .artist = "Inside", .path = "Music/inside.mp3"});
  library.close();
  const testing::TempDir chosen;
  fs::create_directory_symlink(library.library_folder(), chosen.path() / "Engine Library");
  fs::create_directories(chosen.path() / "Music");
  fs::copy_file(library.root() / "Music" / "aero.mp3", chosen.path() / "Music" / "inside.mp3");
  const fs::path list = chosen.path() / "list.txt";
  { std::ofstream(list) << "Daft Punk - Aerodynamic\nInside - Root\n"; }

  const Agreement agreement = preview_then_write(chosen.path(), list);
  ASSERT_EQ(agreement.previewed.size(), 1u);
  EXPECT_EQ(agreement.previewed[0][0], 2);
  EXPECT_EQ(agreement.written, agreement.previewed);
}

}  // namespace
}  // namespace vaskel::app

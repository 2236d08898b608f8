// A library that Engine DJ left in WAL journal mode (no "-wal" or "-shm"
// beside m.db, as after a clean exit), through every command the page
// calls on it, on the real 3.0.2 schema. Each read-only command must leave
// every file of the media byte for byte as it was; the backups hold no
// side file, a second backup is not refused, a restored library is
// editable, and the write leaves no side file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/folder_files.hpp"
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

// Runs one command that must only read the media, and answers its result.
json read_only_step(TestHost& host, const fs::path& media, const std::string& command, const json& args) {
  SCOPED_TRACE(command);
  const auto before = testing::snapshot_folder(media);
  const RecordedAnswer answer = host.invoke(command, args);
  EXPECT_TRUE(answer.resolved) << answer.json;
  EXPECT_EQ(testing::snapshot_folder(media), before) << command << " changed the media";
  return json::parse(answer.json);
}

std::size_t regular_files_below(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

bool has_side_files(const fs::path& database_folder) {
  return fs::exists(database_folder / "m.db-wal") || fs::exists(database_folder / "m.db-shm");
}

TEST(WalLibrary, EveryCommandReadsItUntouchedAndTheWriteLeavesNoSideFile) {
  const testing::PreviewLibrary fixture = testing::make_preview_library();
  testing::EngineLibrary& library = *fixture.library;
  const std::int64_t peak = library.add_playlist("Peak");
  library.add_entries(peak, {fixture.porcelain_b});
  library.use_wal();
  const fs::path media = library.root();
  const std::string root = media.string();
  ASSERT_FALSE(has_side_files(library.database_folder()));
  TestHost host;

  const json inspection = read_only_step(host, media, "inspect_engine_media", {{"root", root}});
  EXPECT_EQ(inspection["editable"], true);
  EXPECT_EQ(inspection["companionFiles"], json::array());
  EXPECT_EQ(inspection["dormantCompanionFiles"], json::array());
  EXPECT_EQ(read_only_step(host, media, "load_playlist_browser", {{"root", root}})["playlistCount"], 1);
  EXPECT_EQ(read_only_step(host, media, "load_playlist_tracks", {{"root", root}, {"playlistId", peak}}).size(), 1u);
  const json preview = read_only_step(host, media, "preview_playlist_import",
                                      testing::preview_import_arguments(media, fixture.list));
  EXPECT_EQ(preview["matchedCount"], 2);

  // Both modes, one after the other: the first leaves nothing that the
  // second would take for a database in use, or archive.
  testing::TempDir out;
  const std::string database_archive = (out.path() / "database.vaskel-backup").string();
  const std::string complete_archive = (out.path() / "complete.vaskel-backup").string();
  const json database_backup = read_only_step(host, media, "create_backup_archive",
                                              {{"root", root}, {"destination", database_archive}, {"mode", "database"}});
  EXPECT_EQ(database_backup["fileCount"], 1);
  const json complete_backup = read_only_step(host, media, "create_backup_archive",
                                              {{"root", root}, {"destination", complete_archive}, {"mode", "complete"}});
  EXPECT_EQ(complete_backup["fileCount"], regular_files_below(media));

  // Restored, the library is as editable as it was, and the restore's own
  // checks of the restored database leave no side file either.
  for (const std::string& archive : {database_archive, complete_archive}) {
    SCOPED_TRACE(archive);
    const RecordedAnswer restored =
        host.invoke("restore_backup_archive", {{"archivePath", archive}, {"targetRoot", root}});
    ASSERT_TRUE(restored.resolved) << restored.json;
    EXPECT_FALSE(has_side_files(library.database_folder()));
    EXPECT_EQ(read_only_step(host, media, "inspect_engine_media", {{"root", root}})["editable"], true);
  }

  const RecordedAnswer created =
      host.invoke("create_playlist_from_txt", testing::create_playlist_arguments(media, "Friday", fixture.list));
  ASSERT_TRUE(created.resolved) << created.json;
  EXPECT_EQ(json::parse(created.json)["addedCount"], 2);
  EXPECT_FALSE(has_side_files(library.database_folder()));
  EXPECT_EQ(library.db().text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(library.db().integer("SELECT COUNT(*) FROM Playlist WHERE title = 'Friday'"), 1);
  library.close();
  EXPECT_FALSE(has_side_files(library.database_folder()));
  EXPECT_EQ(read_only_step(host, media, "inspect_engine_media", {{"root", root}})["editable"], true);
}

}  // namespace
}  // namespace vaskel::app

// A library whose tracks hold the longest values Engine DJ stores, those of
// a four-hour track (its beat grids the largest), on Engine's own schemas:
// every command the page calls reads it as it reads any other library, so
// the bound on the length of a value read refuses no real library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/preview_library.hpp"
#include "support/quick_cues.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::EngineSchema;
using testing::RecordedAnswer;
using testing::TestHost;

// Above what a four-hour track at 200 BPM needs: a beat-grid marker of 24
// bytes on every beat, in both the analysed and the adjusted grid.
constexpr int kBeatDataBytes = 3'000'000;

json answer_of(TestHost& host, const std::string& command, const json& args) {
  SCOPED_TRACE(command);
  const RecordedAnswer answer = host.invoke(command, args);
  EXPECT_TRUE(answer.resolved) << answer.json;
  return answer.resolved ? json::parse(answer.json) : json();
}

class LongValues : public ::testing::TestWithParam<EngineSchema> {};

TEST_P(LongValues, EveryCommandReadsALibraryOfLongTracks) {
  const EngineSchema schema = GetParam();
  const testing::PreviewLibrary fixture = testing::make_preview_library(schema);
  testing::EngineLibrary& library = *fixture.library;
  testing::SqliteFile& db = library.db();
  db.exec("UPDATE PerformanceData SET trackData = randomblob(64), overviewWaveFormData = randomblob(4096), "
          "beatData = randomblob(" + std::to_string(kBeatDataBytes) + "), loops = randomblob(8 * 300)");
  library.set_quick_cues(fixture.one_more_time, testing::engine_quick_cues({1, 2, 3, 4, 5, 6, 7, 8}));
  db.exec("UPDATE Track SET comment = printf('%.*c', 4096, 'c'), albumArtId = 1");
  db.exec("INSERT INTO AlbumArt (id, hash, albumArt) VALUES (1, 'h', randomblob(8 * 1024 * 1024))");
  const std::int64_t peak = library.add_playlist("Peak");
  library.add_entries(peak, {fixture.aerodynamic, fixture.one_more_time});
  library.close();
  const std::string root = library.root().string();
  TestHost host;

  const json inspection = answer_of(host, "inspect_engine_media", {{"root", root}});
  EXPECT_EQ(inspection["integrity"], "ok");
  EXPECT_EQ(inspection["editable"], schema == EngineSchema::V3_0_2) << inspection["warnings"];
  EXPECT_EQ(answer_of(host, "load_playlist_browser", {{"root", root}})["playlistCount"], 1);
  EXPECT_EQ(answer_of(host, "load_playlist_tracks", {{"root", root}, {"playlistId", peak}}).size(), 2u);
  const json preview = answer_of(host, "preview_playlist_import",
                                 {{"root", root},
                                  {"txtPath", fixture.list.string()},
                                  {"preferences", {{"preferStems", false}, {"preferMostCuePoints", false}}},
                                  {"lockedTracks", json::array()},
                                  {"onProgress", {{"__vaskelChannel", "1"}}}});
  EXPECT_EQ(preview["matchedCount"], 2);
  EXPECT_EQ(preview["results"][0]["matchedTrack"]["cuePointCount"], 8);

  testing::TempDir out;
  const std::string archive = (out.path() / "database.vaskel-backup").string();
  EXPECT_EQ(answer_of(host, "create_backup_archive", {{"root", root}, {"destination", archive}, {"mode", "database"}})
                ["databaseIntegrity"],
            "ok (1 databases)");
  if (schema != EngineSchema::V3_0_2) return;
  const json created =
      answer_of(host, "create_playlist_from_txt", testing::create_playlist_arguments(library.root(), "Friday", fixture.list));
  EXPECT_EQ(created["addedCount"], 2);
  EXPECT_EQ(created["integrity"], "ok");
}

INSTANTIATE_TEST_SUITE_P(Schemas, LongValues,
                         ::testing::Values(EngineSchema::V3_0_2, EngineSchema::V3_0_1, EngineSchema::V2_21_2),
                         testing::schema_test_name);

}  // namespace
}  // namespace vaskel::app

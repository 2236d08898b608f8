// A library made from each of Engine DJ's own empty schemas, in rollback
// and in WAL journal mode, through every command the page calls on it:
// every schema is read and browsed, backed up and previewed alike, and
// only the tested one is edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "library/editing_verdict.hpp"
#include "support/folder_files.hpp"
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

using SchemaAndMode = std::tuple<EngineSchema, bool>;  // WAL when true

// One case is one schema in one journal mode, and a fresh library is built for each.
class EveryEngineSchema : public ::testing::TestWithParam<SchemaAndMode> {};

// Uses EXPECT because the ASSERT macros can't be used in a function that returns a value. A
// refusal is recorded as a failure and comes back as a JSON null.
json answer_of(TestHost& host, const std::string& command, const json& args) {
  SCOPED_TRACE(command);
  const RecordedAnswer answer = host.invoke(command, args);
  EXPECT_TRUE(answer.resolved) << answer.json;
  return answer.resolved ? json::parse(answer.json) : json();
}

// The reading, backup and preview steps expect the same results on each schema. Creating a
// playlist comes last, as it is the one step that may change the library and whose outcome depends
// on the version.
TEST_P(EveryEngineSchema, IsReadBrowsedBackedUpAndPreviewedAndEditedOnlyOnTheTestedSchema) {
  const auto [schema, wal] = GetParam();
  const std::string version(testing::schema_version_text(schema));
  const bool editable = version == "3.0.2";
  const testing::PreviewLibrary fixture = testing::make_preview_library(schema);
  testing::EngineLibrary& library = *fixture.library;
  // Of the three slots the one at -1 is empty, so the preview below must count 2 cue points and
  // not 3.
  library.set_quick_cues(fixture.one_more_time, testing::engine_quick_cues({1000, -1, 48000}));
  const std::int64_t unavailable =
      library.db().integer("SELECT id FROM Track WHERE path = '../Music/porcelain-off.mp3'").value();
  // Not in id order, so that only the chain gives the order.
  const std::int64_t set = library.add_playlist("Set");
  // Returns the ids of the entries in the order given, with the unavailable track in the middle.
  // The browser must leave that one out, so two of the three entries are expected below:
  // entries[0] and entries[2].
  const auto entries = library.add_entries(set, {fixture.porcelain_b, unavailable, fixture.one_more_time});
  // In WAL mode SQLite may keep recent changes in a file beside the database, so the commands have
  // to see that content as well.
  if (wal) {
    library.use_wal();
  } else {
    library.close();
  }
  const std::string root = library.root().string();
  TestHost host;

  // Nothing is set before the first inspection, which shows that the value checked after it comes
  // from that call.
  EXPECT_EQ(host.dialogs().media_root(), std::nullopt);
  const json inspection = answer_of(host, "inspect_engine_media", {{"root", root}});
  // The drive dialogs open where the library in use is.
  EXPECT_EQ(host.dialogs().media_root(), std::filesystem::path(root));
  EXPECT_EQ(inspection["schemaVersion"], version);
  EXPECT_EQ(inspection["integrity"], "ok");
  EXPECT_EQ(inspection["editable"], editable);
  // The tested schema gives no warning at all, any other exactly one.
  EXPECT_EQ(inspection["warnings"],
            editable ? json::array() : json::array({std::string(library::kSchemaWarning)}));

  const json browser = answer_of(host, "load_playlist_browser", {{"root", root}});
  EXPECT_EQ(browser["playlistCount"], 1);
  ASSERT_EQ(browser["roots"].size(), 1u);
  EXPECT_EQ(browser["roots"][0]["title"], "Set");
  EXPECT_EQ(browser["roots"][0]["entryCount"], 2);
  const json tracks = answer_of(host, "load_playlist_tracks", {{"root", root}, {"playlistId", set}});
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0]["entityId"], entries[0]);
  EXPECT_EQ(tracks[0]["originTrackId"], fixture.porcelain_b);
  EXPECT_EQ(tracks[1]["entityId"], entries[2]);
  EXPECT_EQ(tracks[1]["originTrackId"], fixture.one_more_time);

  testing::TempDir out;
  const json folder_backup =
      answer_of(host, "create_library_backup", {{"root", root}, {"destination", out.path().string()}});
  EXPECT_EQ(folder_backup["databaseIntegrity"], "ok (1 databases)");
  // The backup folder is passed as a root of its own, so it must have a layout that can be
  // inspected like the original drive.
  const json backed_up = answer_of(host, "inspect_engine_media", {{"root", folder_backup["destination"]}});
  EXPECT_EQ(backed_up["integrity"], "ok");
  EXPECT_EQ(backed_up["schemaVersion"], version);
  const std::string archive = (out.path() / "database.vaskel-backup").string();
  answer_of(host, "create_backup_archive", {{"root", root}, {"destination", archive}, {"mode", "database"}});
  EXPECT_EQ(answer_of(host, "inspect_backup_archive", {{"path", archive}})["databaseIntegrity"], "ok (1 databases)");

  const json preview =
      answer_of(host, "preview_playlist_import", testing::preview_import_arguments(library.root(), fixture.list));
  EXPECT_EQ(preview["matchedCount"], 2);
  EXPECT_EQ(preview["scanSummary"]["eligibleTracks"], 4);
  ASSERT_EQ(preview["results"][0]["status"], "matched");
  EXPECT_EQ(preview["results"][0]["matchedTrack"]["originTrackId"], fixture.one_more_time);
  EXPECT_EQ(preview["results"][0]["matchedTrack"]["cuePointCount"], 2);

  // Taken right before the attempt to edit, so that a refusal can be shown to leave the folder as
  // it was.
  const auto before = testing::snapshot_folder(library.root());
  const RecordedAnswer created =
      host.invoke("create_playlist_from_txt", testing::create_playlist_arguments(library.root(), "Friday", fixture.list));
  // Both outcomes are exact: the tested schema adds the two tracks the preview matched, and the
  // others name their own version in the refusal.
  if (editable) {
    ASSERT_TRUE(created.resolved) << created.json;
    EXPECT_EQ(json::parse(created.json)["addedCount"], 2);
  } else {
    EXPECT_FALSE(created.resolved);
    EXPECT_EQ(json::parse(created.json), "Playlist editing is enabled only for the tested Engine schema 3.0.2. "
                                         "This media reports " + version + ".");
    EXPECT_EQ(testing::snapshot_folder(library.root()), before);
  }
}

// GoogleTest needs a distinct name for each case, made of letters, digits and underscores. The
// suffix keeps the two journal modes of one schema apart.
std::string case_name(const ::testing::TestParamInfo<SchemaAndMode>& param) {
  const EngineSchema schema = std::get<0>(param.param);
  return testing::schema_test_name({schema, param.index}) + (std::get<1>(param.param) ? "_Wal" : "_Rollback");
}

// Three schemas times two journal modes make six cases.
INSTANTIATE_TEST_SUITE_P(Fixtures, EveryEngineSchema,
                         ::testing::Combine(::testing::Values(EngineSchema::V2_21_2, EngineSchema::V3_0_1,
                                                              EngineSchema::V3_0_2),
                                            ::testing::Bool()),
                         case_name);

}  // namespace
}  // namespace vaskel::app

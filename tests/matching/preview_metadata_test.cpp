/*
 * Checks that attach_catalog_metadata fills the two sound switch flags of preview rows from tags
 * in the audio files. The fixture writes a library with one script file and four audio files, then
 * opens its database read-only; this is repeated for four schemas. A test builds rows from catalog
 * tracks, attaches the metadata, and compares flags, the number of path texts read and the
 * progress reports. Paths come from a map of resolved files when one is given and has the text,
 * otherwise from resolving the text itself. The last two tests work without the fixture.
 */
#include "matching/preview_metadata.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "library/read_only.hpp"
#include "support/audio_files.hpp"
#include "support/engine_library.hpp"
#include "support/fifo_readers.hpp"
#include "support/kept_track.hpp"
#include "support/progress_log.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::matching {
namespace {

namespace fs = std::filesystem;
using library::CatalogTrack;
using library::ResolvedFiles;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::ProgressLog;
using testing::StageReport;
using Stage = ProgressStage;

// SetUp writes a script file under this id, so a track whose tag names it ends with both flags
// set.
constexpr std::string_view kPresentScript = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
// This id stands in a file's tag, but no script file is written for it. Such a track ends with
// sound_switch true and sound_switch_available false.
constexpr std::string_view kMissingScript = "9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f";

// Tracks made here share one database uuid and differ in id, title and path; id 3 gives the title
// "Track 3". Both flags keep their defaults, which the tests below expect to be false.
CatalogTrack track(std::int64_t id, std::string path) {
  CatalogTrack made;
  made.database_uuid = "5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c";
  made.origin_track_id = id;
  const std::string title = "Track " + std::to_string(id);
  made.title = title;
  made.path = path;
  return testing::kept_track(made);
}

// Presets the flags so that a test can tell overwritten from untouched. A track starting at true,
// true whose script is missing must end at true, false, while one that is not shown must keep
// both.
CatalogTrack with_flags(CatalogTrack made, bool sound_switch, bool available) {
  made.sound_switch = sound_switch;
  made.sound_switch_available = available;
  return made;
}

// A row showing `candidates`, planning `planned` when given.
PreviewLine row(std::vector<CatalogTrack> candidates, std::optional<CatalogTrack> planned = std::nullopt) {
  PreviewLine line;
  // A planned track decides the status before the candidates are looked at: row({a, b}, a) is
  // Matched, row({a, b}) is Ambiguous and row({}) is NotFound.
  line.status = planned ? LineStatus::Matched : candidates.empty() ? LineStatus::NotFound
                                                                   : LineStatus::Ambiguous;
  // A row holds flags in four places: matched_track and candidate_tracks as CandidateTrack,
  // planned_track and candidate_catalog_tracks as CatalogTrack. The tests look at both kinds,
  // because the copies have to agree with what is shown.
  if (planned) line.matched_track = make_candidate_track(*planned, 1.0, 1.0, 1.0);
  for (const CatalogTrack& candidate : candidates) {
    line.candidate_tracks.push_back(make_candidate_track(candidate, 0.9, 0.9, 0.9));
  }
  // The moves come last, since the steps above still read `planned` and `candidates`. Moving
  // either one earlier would build the shown tracks from moved-from values.
  if (planned) line.planned_track = std::move(*planned);
  line.candidate_catalog_tracks = std::move(candidates);
  return line;
}

// The pair is sound_switch first, then sound_switch_available. Comparing both at once makes a
// failure print the two together.
std::pair<bool, bool> flags_of(const CandidateTrack& t) { return {t.sound_switch, t.sound_switch_available}; }
std::pair<bool, bool> flags_of(const CatalogTrack& t) { return {t.sound_switch, t.sound_switch_available}; }

template <class Track>
void clear_flags(Track& track) {
  track.sound_switch = false;
  track.sound_switch_available = false;
}

// Takes the row by value, so the caller's row keeps its flags. It clears the flags in all four
// places; a field that also carried them and was left out here would make the "nothing but the
// flags changes" comparison fail.
PreviewLine without_flags(PreviewLine line) {
  if (line.matched_track) clear_flags(*line.matched_track);
  for (CandidateTrack& candidate : line.candidate_tracks) clear_flags(candidate);
  if (line.planned_track) clear_flags(*line.planned_track);
  for (CatalogTrack& copy : line.candidate_catalog_tracks) clear_flags(copy);
  return line;
}

class PreviewMetadataTest : public ::testing::TestWithParam<EngineSchema> {
 protected:
  void SetUp() override {
    // Built here rather than in a constructor because the schema comes from the test parameter;
    // the optional members are empty until SetUp has run.
    library_.emplace(GetParam());
    library_->write_file(fs::path("SoundSwitch") / (std::string(kPresentScript) + ".ssfile"), "script");
    // The tag name is written in different letter case in the mp3 and the flac file, and the wav
    // file carries an ID3v2 tag. The flags expected below therefore need a lookup that ignores
    // case and handles the three containers.
    library_->write_file("Music/present.mp3",
                         testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", std::string(kPresentScript)}})));
    library_->write_file("Music/missing.flac",
                         testing::flac_file({{"SoundSwitch_ID", std::string(kMissingScript)}}));
    library_->write_file("Music/untagged.mp3", testing::mp3_file(testing::id3v2_tag({})));
    library_->write_file("Music/resolved-here.wav",
                         testing::wav_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", std::string(kPresentScript)}})));
    library_->close();
    auto connection = library::open_read_only(library_->main_database());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test dereferences an
    // empty connection_.
    ASSERT_TRUE(connection.ok()) << connection.error().message;
    connection_.emplace(std::move(*connection));
  }

  // fs::canonical throws when the file does not exist, so a test that removes a file must take its
  // path first.
  fs::path music(const std::string& name) const {
    return fs::canonical(library_->root() / "Music" / name);
  }

  // A null `files` means that no catalog map is at hand and the path texts are resolved during the
  // call. The log adds up over calls, so the tests that compare reports attach only once.
  Result<std::uint64_t> attach(std::vector<PreviewLine>& rows, const ResolvedFiles* files) {
    return attach_catalog_metadata(*connection_, rows, files, log_.sink());
  }

  // Members are destroyed in reverse order, so the connection goes before the library it was
  // opened on. Keep connection_ declared after library_.
  std::optional<EngineLibrary> library_;
  std::optional<library::Connection> connection_;
  ProgressLog log_;
};

TEST_P(PreviewMetadataTest, FlagsEveryShownTrackFromItsFileReadOnce) {
  const CatalogTrack present = track(1, "../Music/present.mp3");
  const CatalogTrack missing = with_flags(track(2, "../Music/missing.flac"), true, true);
  const CatalogTrack untagged = track(3, "../Music/untagged.mp3");
  const CatalogTrack resolved_here = track(4, "../Music/resolved-here.wav");
  const CatalogTrack same_file = track(5, "../Music/present.mp3");  // another track, the same text
  const CatalogTrack no_path = track(6, "");
  const CatalogTrack unseen = with_flags(track(7, "../Music/never-shown.mp3"), true, true);
  // The map leaves out resolved-here.wav and the empty path on purpose: a text without an entry
  // has to be handled by the call itself instead of failing it.
  const ResolvedFiles files = {{std::string(present.path), music("present.mp3")},
                               {std::string(missing.path), music("missing.flac")},
                               {std::string(untagged.path), music("untagged.mp3")}};

  std::vector<PreviewLine> rows;
  rows.push_back(row({present, missing}, present));
  rows.push_back(row({missing, untagged}));
  rows.push_back(row({}));
  rows.push_back(row({resolved_here}));
  // Set after row() has returned, so matched_track stays empty. Passing the track to row() would
  // show it as the match and its path would be read.
  rows.back().planned_track = unseen;  // a copy whose path nothing shown shares
  rows.push_back(row({same_file, no_path}));
  rows.back().candidate_catalog_tracks.push_back(unseen);
  const std::vector<PreviewLine> before = rows;

  // Six tracks are shown, but tracks 1 and 5 share the text of present.mp3, which leaves five
  // texts. Track 7 stands only in a planned copy and a catalog copy, so its path is not counted.
  const auto read = attach(rows, &files);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(*read, 5u);  // present, missing, untagged, resolved-here and the empty text

  // Tag with its script present, tag whose script is missing, and no tag. The empty path ends like
  // a file without a tag.
  const std::pair<bool, bool> shows_script = {true, true}, names_missing = {true, false}, none = {false, false};
  EXPECT_EQ(flags_of(*rows[0].matched_track), shows_script);
  EXPECT_EQ(flags_of(rows[0].candidate_tracks[0]), shows_script);
  EXPECT_EQ(flags_of(rows[0].candidate_tracks[1]), names_missing);
  EXPECT_EQ(flags_of(*rows[0].planned_track), shows_script);
  EXPECT_EQ(flags_of(rows[0].candidate_catalog_tracks[0]), shows_script);
  EXPECT_EQ(flags_of(rows[0].candidate_catalog_tracks[1]), names_missing);
  EXPECT_EQ(flags_of(rows[1].candidate_tracks[0]), names_missing);
  EXPECT_EQ(flags_of(rows[1].candidate_tracks[1]), none);
  EXPECT_EQ(flags_of(rows[1].candidate_catalog_tracks[1]), none);
  EXPECT_EQ(flags_of(rows[3].candidate_tracks[0]), shows_script);  // not in the map: resolved
  EXPECT_EQ(flags_of(*rows[3].planned_track), std::pair(true, true));  // its path was never read: unchanged
  EXPECT_EQ(flags_of(rows[4].candidate_tracks[0]), shows_script);
  EXPECT_EQ(flags_of(rows[4].candidate_tracks[1]), none);
  EXPECT_EQ(flags_of(rows[4].candidate_catalog_tracks[2]), std::pair(true, true));  // never read: unchanged

  // Nothing but the flags changes.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(without_flags(rows[i]), without_flags(before[i])) << "row " << i;
  }

  // One report with 0 before the first file, one after each of the five, and a closing report that
  // repeats 5 of 5.
  EXPECT_EQ(log_.reports(), (std::vector<StageReport>{{Stage::Metadata, 0, 5},
                                                      {Stage::Metadata, 1, 5},
                                                      {Stage::Metadata, 2, 5},
                                                      {Stage::Metadata, 3, 5},
                                                      {Stage::Metadata, 4, 5},
                                                      {Stage::Metadata, 5, 5},
                                                      {Stage::Metadata, 5, 5}}));
}

TEST_P(PreviewMetadataTest, TheCatalogsFileStandsForThePathText) {
  // A text that names no file on disk, but that the catalog resolved.
  const CatalogTrack moved = track(1, "../Music/where-it-was.mp3");
  // The map sends the stale text to a file that does exist and carries the present script's id, so
  // flags of true can only have come from the map.
  const ResolvedFiles files = {{std::string(moved.path), music("present.mp3")}};
  std::vector<PreviewLine> with_map = {row({moved})};
  ASSERT_TRUE(attach(with_map, &files).ok());
  EXPECT_EQ(flags_of(with_map[0].candidate_tracks[0]), std::pair(true, true));

  std::vector<PreviewLine> without_map = {row({moved})};
  // Without the map the text leads to no file. That is not an error: the call succeeds and the
  // track shows no flags.
  ASSERT_TRUE(attach(without_map, nullptr).ok());
  EXPECT_EQ(flags_of(without_map[0].candidate_tracks[0]), std::pair(false, false));
}

// The catalog checked the file; a FIFO put in its place since must not
// hold the preview until some program writes to it.
TEST_P(PreviewMetadataTest, AFileSwappedForAFifoSinceTheCatalogIsAnsweredAtOnce) {
  const CatalogTrack present = track(1, "../Music/present.mp3");
  // Taken while the regular file still exists. The map then keeps naming this path after the FIFO
  // has replaced the file.
  const fs::path file = music("present.mp3");
  const ResolvedFiles files = {{std::string(present.path), file}};
  fs::remove(file);
  testing::make_fifo(file);
  std::vector<PreviewLine> rows = {row({present})};
  // The result is produced inside the callback, so it starts empty and is filled with emplace. The
  // code below may dereference it only because the callback has run.
  std::optional<Result<std::uint64_t>> read;
  EXPECT_EQ(testing::count_fifo_waits(file, [&] { read.emplace(attach(rows, &files)); }), 0);
  ASSERT_TRUE(read->ok()) << read->error().message;
  EXPECT_EQ(flags_of(rows[0].candidate_tracks[0]), std::pair(false, false));
}

TEST_P(PreviewMetadataTest, RowsShowingNoTrackReadNothing) {
  std::vector<PreviewLine> rows = {row({}), row({})};
  // present.mp3 would give true, true if it were read. The flags staying false shows that a
  // planned track alone does not cause a read.
  rows[0].planned_track = track(1, "../Music/present.mp3");
  const auto read = attach(rows, nullptr);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, 0u);
  EXPECT_EQ(flags_of(*rows[0].planned_track), std::pair(false, false));
  // With nothing to read, the opening and the closing report are still sent, both as 0 of 0.
  EXPECT_EQ(log_.reports(), (std::vector<StageReport>{{Stage::Metadata, 0, 0}, {Stage::Metadata, 0, 0}}));
}

TEST_P(PreviewMetadataTest, AMediaRootLostSinceTheCatalogFailsAfterTheFirstReport) {
  std::vector<PreviewLine> rows = {row({track(1, "../Music/present.mp3"), track(2, "../Music/untagged.mp3")})};
  const std::vector<PreviewLine> before = rows;
  // The rename takes the audio files and the database away together while the connection stays
  // open, so the failure comes from the folder and not from opening the database.
  fs::rename(library_->root(), library_->root().string() + "-gone");
  const auto read = attach(rows, nullptr);
  // Put back before the assertions, because a failed ASSERT returns at once and would leave the
  // library under the other name.
  fs::rename(library_->root().string() + "-gone", library_->root());
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "Cannot resolve media root.");
  // A failed call leaves the rows as they were, flags included. The single report, 0 of 2, shows
  // that the texts were counted before the folder was looked up and that no closing report follows
  // a failure.
  EXPECT_EQ(rows, before);
  EXPECT_EQ(log_.reports(), (std::vector<StageReport>{{Stage::Metadata, 0, 2}}));
}

// Runs every TEST_P above once for each of the four schemas, with the schema in the test's name. A
// new schema has to be added here to be covered.
INSTANTIATE_TEST_SUITE_P(Schemas, PreviewMetadataTest,
                         ::testing::Values(EngineSchema::Minimal, EngineSchema::V3_0_2, EngineSchema::V3_0_1,
                                           EngineSchema::V2_21_2), testing::schema_test_name);

TEST(PreviewMetadata, AConnectionWithoutADatabaseFileHasNoLibraryPath) {
  sqlite3* handle = nullptr;
  // An in-memory database has no file name, so there is no folder from which to find the library.
  // This fails before the first report, unlike a lost media root, which fails after it.
  ASSERT_EQ(sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const library::Connection connection(handle);
  ProgressLog log;
  std::vector<PreviewLine> rows = {row({track(1, "a.mp3")})};
  const auto read = attach_catalog_metadata(connection, rows, nullptr, log.sink());
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "Cannot resolve the library path.");
  EXPECT_TRUE(log.reports().empty());
}

TEST(PreviewMetadata, PathTextsAreTakenOnceAmongShownTracksOnly) {
  std::vector<PreviewLine> rows = {row({track(1, "a"), track(2, "b")}, track(1, "a")),
                                   row({track(3, "b"), track(4, "")}), row({})};
  rows[2].candidate_catalog_tracks.push_back(track(5, "only a copy"));
  rows[2].planned_track = track(6, "planned only");
  // Texts come in the order in which they are first shown, across rows: "b" from tracks 2 and 3
  // appears once, and the empty text counts as one. The two texts in row 2 belong only to copies
  // and are left out.
  EXPECT_EQ(preview_paths(rows), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_TRUE(preview_paths({}).empty());
}

}  // namespace
}  // namespace vaskel::matching

/*
 * Runs the import preview on test libraries and text lists and checks its rows, counts, progress,
 * failures and JSON text. There are two ways in: `build` opens the database itself and gets the
 * full rows, planned tracks included, with progress as typed reports; `run_preview` passes the
 * library's folder to the command and gets the page's answer, without the writer's tracks, with
 * progress as JSON messages. The command also takes a clock, which the tests replace with ones
 * that move on at each reading or throw on demand.
 */
#include "matching/import_preview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "matching/preview_command.hpp"
#include "support/fake_clock.hpp"
#include "support/preview_library.hpp"
#include "support/progress_log.hpp"
#include "support/fixture_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::matching {
namespace {

namespace fs = std::filesystem;
using Stage = ProgressStage;
using testing::FakeClock;
using testing::PreviewLibrary;
using testing::ProgressLog;
using testing::StageReport;

const ProgressSink kSilent = [](Stage, std::uint64_t, std::uint64_t) {};

// Opens the library read-only for this one call. A failure to open comes back through the same
// result as a failure of the build, so callers have one thing to check.
Result<ImportPreviewBuild> build(const PreviewLibrary& fixture, const fs::path& list, const ProgressSink& sink,
                                 const std::vector<TrackSelection>& locks = {}) {
  auto connection = library::open_read_only(fixture.library->main_database());
  if (!connection) return std::move(connection).error();
  return build_import_preview(*connection, list, {}, locks, sink);
}

// The stages in the order reported, each repeat of the last one left out.
std::vector<Stage> stage_order(const std::vector<StageReport>& reports) {
  std::vector<Stage> stages;
  for (const StageReport& report : reports) {
    // Only neighbouring repeats are merged: Preparing, Preparing, Scanning gives two entries, but
    // a stage that came back after another would be listed again and fail the comparison.
    if (stages.empty() || stages.back() != report.stage) stages.push_back(report.stage);
  }
  return stages;
}

// The messages that run_import_preview sends, with a clock that moves a
// second between readings so that the throttle lets every report through.
struct PreviewRun {
  // Starts as a failure, so a run that never assigned it cannot pass for a success.
  Result<ImportPreview> preview = fail("not run");
  std::vector<std::string> messages;
  bool sent_from_the_calling_thread_only = true;
};

class SteppingClock final : public platform::MonotonicClock {
 public:
  TimePoint now() const override { return TimePoint{} + std::chrono::seconds(++readings_); }

 private:
  // Mutable because now() is const in the interface. It is a plain integer, so the clock must not
  // be read from two threads at once.
  mutable std::int64_t readings_ = 0;
};

PreviewRun run_preview(const fs::path& root, const fs::path& list, const std::vector<TrackSelection>& locks = {}) {
  PreviewRun run;
  const SteppingClock clock;
  const std::thread::id caller = std::this_thread::get_id();
  run.preview = preview_playlist_import(
      root, list, {}, locks,
      [&](std::string message) {
        // Gathered without a lock, which relies on the messages coming from one thread; the next
        // line records whether that held.
        run.messages.push_back(std::move(message));
        if (std::this_thread::get_id() != caller) run.sent_from_the_calling_thread_only = false;
      },
      clock);
  return run;
}

std::vector<std::string> message_stages(const std::vector<std::string>& messages) {
  std::vector<std::string> stages;
  for (const std::string& message : messages) {
    // parse() throws on a message that is not JSON, and at() on one without a stage, so either
    // fails the test.
    const std::string stage = nlohmann::json::parse(message).at("stage");
    if (stages.empty() || stages.back() != stage) stages.push_back(stage);
  }
  return stages;
}

class ImportPreviewOnTheRealSchema : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so every test gets its own library and
  // may write into it.
  void SetUp() override {
    fixture_ = testing::make_preview_library();
  }
  const fs::path& root() const { return fixture_.library->root(); }
  // Tests know a track by its row id, while preview rows are compared by uuid and origin; this
  // leads from one to the other.
  TrackKey key_of(std::int64_t track_id) {
    const auto [uuid, origin] = fixture_.library->origin_of(track_id);
    return {uuid, origin};
  }

  PreviewLibrary fixture_;
};

TEST_F(ImportPreviewOnTheRealSchema, BuildsOneRowPerNonEmptyLineWithTheLibrarysCounts) {
  ProgressLog log;
  const auto built = build(fixture_, fixture_.list, log.sink());
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_EQ(built->file_name, "my set.txt");
  // Of 7 records, 4 are eligible, 1 is excluded as streaming and 2 as unavailable: 4 + 1 + 2 = 7.
  EXPECT_EQ(built->summary, (ImportSummary{7, 4, 1, 2}));

  struct Expected {
    std::uint64_t line;
    LineStatus status;
    bool planned;
  };
  const Expected expected[] = {{1, LineStatus::Matched, true},    {3, LineStatus::Duplicate, false},
                               {4, LineStatus::Ambiguous, false}, {5, LineStatus::NotFound, false},
                               {6, LineStatus::Invalid, false},   {7, LineStatus::Matched, true},
                               {8, LineStatus::NotFound, false}};
  ASSERT_EQ(built->rows.size(), std::size(expected));
  for (std::size_t i = 0; i < built->rows.size(); ++i) {
    const PreviewLine& row = built->rows[i];
    SCOPED_TRACE(row.requested);
    EXPECT_EQ(row.line_number, expected[i].line);
    EXPECT_EQ(row.status, expected[i].status);
    EXPECT_EQ(row.planned_track.has_value(), expected[i].planned);
    // The two lists run in parallel, the same index meaning the same track; the check of
    // candidate_catalog_tracks[1] below leans on this.
    EXPECT_EQ(row.candidate_catalog_tracks.size(), row.candidate_tracks.size());
  }

  // The metadata stage has read the tags of the tracks shown, and copied
  // what it read into the writer's catalog tracks.
  const PreviewLine& one_more_time = built->rows[0];
  ASSERT_TRUE(one_more_time.matched_track && one_more_time.planned_track);
  EXPECT_EQ(one_more_time.planned_track->key(), key_of(fixture_.one_more_time));
  EXPECT_TRUE(one_more_time.matched_track->sound_switch && one_more_time.matched_track->sound_switch_available);
  EXPECT_TRUE(one_more_time.planned_track->sound_switch &&
              one_more_time.planned_track->sound_switch_available);
  const PreviewLine& porcelain = built->rows[5];
  ASSERT_EQ(porcelain.candidate_tracks.size(), 2u);
  EXPECT_EQ(porcelain.candidate_tracks[0].key(), key_of(fixture_.porcelain_a));
  EXPECT_FALSE(porcelain.candidate_tracks[0].sound_switch);
  EXPECT_EQ(porcelain.candidate_tracks[1].key(), key_of(fixture_.porcelain_b));
  EXPECT_TRUE(porcelain.candidate_tracks[1].sound_switch);
  // The two flags are independent: this track has the first set without the second, whereas One
  // More Time has both.
  EXPECT_FALSE(porcelain.candidate_tracks[1].sound_switch_available);
  EXPECT_TRUE(porcelain.candidate_catalog_tracks[1].sound_switch);

  const std::vector<StageReport>& reports = log.reports();
  EXPECT_EQ(stage_order(reports),
            (std::vector<Stage>{Stage::Preparing, Stage::Scanning, Stage::Indexing, Stage::Matching,
                                Stage::Metadata}));
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0], (StageReport{Stage::Preparing, 0, 0}));  // its own, then the catalog's
  EXPECT_EQ(reports[1], (StageReport{Stage::Preparing, 0, 0}));
  // Searches from the end, so it gives the final report of a stage; the stage must have reported
  // at least once.
  const auto last_of = [&](Stage stage) {
    return *std::find_if(reports.rbegin(), reports.rend(), [&](const StageReport& r) { return r.stage == stage; });
  };
  // Scanning and matching must both finish with completed equal to total. Seven is the number of
  // library records and also of list rows, so the figures alone do not tell which of them a stage
  // counts.
  EXPECT_EQ(last_of(Stage::Scanning), (StageReport{Stage::Scanning, 7, 7}));
  EXPECT_EQ(last_of(Stage::Matching), (StageReport{Stage::Matching, 7, 7}));
  EXPECT_EQ(reports.back().stage, Stage::Metadata);
  // Only the equality is fixed here; the number of steps in the metadata stage is left open.
  EXPECT_EQ(reports.back().completed, reports.back().total);
}

// The playlist writer re-runs the preview with a sink that does nothing and
// must plan from exactly the rows the page was shown.
TEST_F(ImportPreviewOnTheRealSchema, ASilentRunBuildsTheSameRows) {
  ProgressLog log;
  const auto shown = build(fixture_, fixture_.list, log.sink());
  // Opens a connection of its own, so nothing held by the first one can make the two builds agree.
  const auto silent = build(fixture_, fixture_.list, kSilent);
  ASSERT_TRUE(shown.ok() && silent.ok());
  EXPECT_EQ(*silent, *shown);
}

TEST_F(ImportPreviewOnTheRealSchema, TheCommandCountsTheRowsAndReportsEveryStageInOrder) {
  const PreviewRun run = run_preview(root(), fixture_.list);
  ASSERT_TRUE(run.preview.ok()) << run.preview.error().message;
  const ImportPreview& preview = *run.preview;
  EXPECT_EQ(preview.file_name, "my set.txt");
  EXPECT_EQ(preview.requested_count, testing::kPreviewListRows);
  EXPECT_EQ(preview.matched_count, 2u);
  // The 5 are the rows without a planned track: one duplicate, one ambiguous, one invalid and two
  // not found. The duplicate counted below is therefore already among them and is no third share
  // of the 7.
  EXPECT_EQ(preview.not_matched_count, 5u);
  EXPECT_EQ(preview.duplicate_count, 1u);
  EXPECT_EQ(preview.scan_summary, (ImportSummary{7, 4, 1, 2}));
  ASSERT_EQ(preview.results.size(), testing::kPreviewListRows);
  for (const PreviewLine& row : preview.results) {
    SCOPED_TRACE(row.requested);
    // The planned and catalog tracks that `build` returns are gone from the command's answer,
    // while matched_track stays and can still be checked below.
    EXPECT_FALSE(row.planned_track);
    EXPECT_TRUE(row.candidate_catalog_tracks.empty());
  }
  EXPECT_EQ(preview.results[0].matched_track->key(), key_of(fixture_.one_more_time));

  // "results" is added by the command after the five stages of the build, as a bare 0 of 0.
  EXPECT_EQ(message_stages(run.messages), (std::vector<std::string>{"preparing", "scanning", "indexing",
                                                                   "matching", "metadata", "results"}));
  EXPECT_EQ(run.messages.front(), R"({"stage":"preparing","completed":0,"total":0})");
  EXPECT_EQ(run.messages.back(), R"({"stage":"results","completed":0,"total":0})");
  // The matcher works on several threads, but reports from the caller's.
  EXPECT_TRUE(run.sent_from_the_calling_thread_only);
}

TEST_F(ImportPreviewOnTheRealSchema, AListWithoutTracksStillReadsTheCatalog) {
  // Carriage returns, spaces and a tab: each line is blank once trimmed, so none of them becomes a
  // row, not even an invalid one.
  const fs::path list = fixture_.library->write_file("lists/blank.txt", "\r\n   \n\t\n");
  const PreviewRun run = run_preview(root(), list);
  ASSERT_TRUE(run.preview.ok()) << run.preview.error().message;
  // The row counts are all zero but the summary is still the full 7, 4, 1, 2, which shows that the
  // catalog was read.
  EXPECT_EQ(*run.preview, (ImportPreview{"blank.txt", 0, 0, 0, 0, {}, {7, 4, 1, 2}}));
  EXPECT_EQ(message_stages(run.messages), (std::vector<std::string>{"preparing", "scanning", "indexing",
                                                                   "matching", "metadata", "results"}));
}

TEST_F(ImportPreviewOnTheRealSchema, ALockThatIsNoLongerACandidateFailsTheCall) {
  const auto [uuid, origin] = fixture_.library->origin_of(fixture_.aerodynamic);
  const PreviewRun kept = run_preview(root(), fixture_.list, {{4, uuid, origin}});
  ASSERT_TRUE(kept.preview.ok()) << kept.preview.error().message;
  EXPECT_EQ(kept.preview->results[2].status, LineStatus::Ambiguous);

  // The uuid is still right and only the origin is off, so both halves of the key must agree. The
  // call stops in matching, before any "metadata" or "results" message.
  const PreviewRun gone = run_preview(root(), fixture_.list, {{4, uuid, origin + 1000}});
  ASSERT_FALSE(gone.preview.ok());
  EXPECT_EQ(gone.preview.error().message,
            "Locked selection on line 4 is no longer available. Review the import again.");
  EXPECT_EQ(message_stages(gone.messages),
            (std::vector<std::string>{"preparing", "scanning", "indexing", "matching"}));
}

// Failures come in the order of the work: the library, then the list, then
// the catalog; reports already made stay made, and "results" never comes.
TEST(ImportPreviewFailures, ComeInTheOrderOfTheWorkWithTheStagesMessages) {
  testing::TempDir temp;
  const fs::path no_list = temp.path() / "no such list.txt";
  const fs::path good_list = temp.path() / "list.txt";
  std::ofstream(good_list) << "A - Song\n";
  const fs::path latin1_list = temp.path() / "latin1.txt";
  // In UTF-8 the byte E9 opens a three-byte sequence, and the space after it cannot continue one,
  // so the text does not decode.
  std::ofstream(latin1_list) << "Beyonc\xE9 - Halo\n";

  testing::EngineLibrary without_main(testing::EngineSchema::V3_0_2);
  without_main.close();
  // Leaves a database in the folder once m.db is removed, so that the answer is a missing main
  // database and not a missing library.
  without_main.add_history_database();
  fs::remove(without_main.main_database());

  // A folder name that is not UTF-8 can be listed but not opened.
  const fs::path odd_root = temp.path() / "drive\xFF";
  fs::create_directories(odd_root / library::kLibraryFolderName / library::kDatabaseFolderName);
  // The main database really exists at this path, so the failure comes from opening it and not
  // from looking for it. The expected message shows the byte FF as the replacement character, EF
  // BF BD.
  testing::create_engine_database(odd_root / "Engine Library/Database2/m.db", testing::EngineSchema::V3_0_2);

  testing::EngineLibrary not_sqlite(testing::EngineSchema::Minimal);
  not_sqlite.close();
  // SQLite does not read the header on opening, so this file is refused only at the first read.
  // That lets the two cases with a bad list fail on the list first.
  std::ofstream(not_sqlite.main_database(), std::ios::trunc) << std::string(4096, 'x');

  testing::EngineLibrary no_performance_data(testing::EngineSchema::V3_0_2);
  // Only this table is missing, so the work gets as far as the scanning stage before a statement
  // fails to compile.
  no_performance_data.db().exec("DROP TABLE PerformanceData");
  no_performance_data.close();

  struct Case {
    const char* name;
    fs::path root;
    fs::path list;
    std::string message;
    std::vector<std::string> stages;
  };
  const Case cases[] = {
      {"no library, no list", temp.path() / "nothing", no_list, std::string(library::kNoLibraryMessage),
       {"preparing"}},
      {"no main database", without_main.root(), no_list, std::string(library::kNoMainDatabaseMessage),
       {"preparing"}},
      {"a database that cannot be opened", odd_root, no_list,
       "Cannot open m.db in read-only mode: Invalid path: " + temp.path().string() +
           "/drive\xEF\xBF\xBD/Engine Library/Database2/m.db",
       {"preparing"}},
      {"no list, whatever the catalog", not_sqlite.root(), no_list,
       "Cannot read the TXT file: No such file or directory (os error 2)", {"preparing"}},
      {"a list that is neither UTF-8 nor UTF-16", not_sqlite.root(), latin1_list,
       "The TXT file must use UTF-8 or UTF-16 encoding.", {"preparing"}},
      {"a file that is no database", not_sqlite.root(), good_list, "file is not a database", {"preparing"}},
      {"a catalog statement that does not compile", no_performance_data.root(), good_list,
       "Cannot read library tracks: no such table: PerformanceData", {"preparing", "scanning"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreviewRun run = run_preview(c.root, c.list);
    ASSERT_FALSE(run.preview.ok());
    EXPECT_EQ(run.preview.error().message, c.message);
    EXPECT_EQ(message_stages(run.messages), c.stages);
  }
}

// A clock that moves a second per reading until it breaks: from then on
// each reading throws, so that a stage whose report reads it throws from
// inside its own work.
class BreakingClock final : public platform::MonotonicClock {
 public:
  TimePoint now() const override {
    if (broken) throw std::runtime_error("the clock broke");
    return TimePoint{} + std::chrono::seconds(++readings_);
  }
  // Public so that the message sink can set it while the call is still running.
  bool broken = false;

 private:
  mutable std::int64_t readings_ = 0;
};

TEST_F(ImportPreviewOnTheRealSchema, AStageThatThrowsEndsTheCallWithTheWorkerFailure) {
  const struct {
    std::string stage;
    // With {"scanning", 3} the third scanning message sets `broken`, the next reading throws, and
    // no message of a later stage follows.
    int messages;  // the clock breaks once this many messages of the stage went out
  } cases[] = {{"preparing", 1}, {"scanning", 3}, {"matching", 2}, {"metadata", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    // A new clock for each case, since `broken` is never set back.
    BreakingClock clock;
    std::vector<std::string> stages;
    const auto preview = preview_playlist_import(
        root(), fixture_.list, {}, {},
        [&](std::string message) {
          stages.push_back(nlohmann::json::parse(message).at("stage"));
          if (std::count(stages.begin(), stages.end(), c.stage) == c.messages) clock.broken = true;
        },
        clock);
    ASSERT_FALSE(preview.ok());
    // The exception does not leave the call: it becomes an ordinary failure with its text behind a
    // fixed prefix.
    EXPECT_EQ(preview.error().message, "Import worker failed: the clock broke");
    EXPECT_EQ(stages.back(), c.stage);
  }
}

TEST(ImportPreviewCounts, CountPlannedTracksWhateverTheStatusAndDuplicatesByStatus) {
  // A planned row also gets an entry in both catalog lists, so that their removal by
  // import_preview can be seen.
  const auto row = [](LineStatus status, bool planned) {
    PreviewLine line;
    line.status = status;
    if (planned) {
      line.planned_track = library::CatalogTrack{};
      line.candidate_catalog_tracks.emplace_back();
      line.taken_catalog_tracks.emplace_back();
    }
    return line;
  };
  struct Case {
    const char* name;
    std::vector<PreviewLine> rows;
    // Matched plus not matched makes up the rows, while duplicates are counted apart: in the last
    // case a planned duplicate counts under both, giving 2, 0 and 1 for two rows.
    std::uint64_t matched, not_matched, duplicates;
  };
  const Case cases[] = {
      {"none", {}, 0, 0, 0},
      {"one of each",
       {row(LineStatus::Matched, true), row(LineStatus::Ambiguous, false), row(LineStatus::NotFound, false),
        row(LineStatus::Duplicate, false), row(LineStatus::Invalid, false)},
       1, 4, 1},
      {"a planned track counts whatever its status",
       {row(LineStatus::Duplicate, true), row(LineStatus::Ambiguous, true)}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four different summary numbers, so that two swapped fields would show. The rows are copied
    // in, which leaves c.rows whole for the size check below.
    const ImportPreview preview = import_preview({"x.txt", c.rows, {1, 2, 3, 4}});
    EXPECT_EQ(preview.requested_count, c.rows.size());
    EXPECT_EQ(preview.matched_count, c.matched);
    EXPECT_EQ(preview.not_matched_count, c.not_matched);
    EXPECT_EQ(preview.duplicate_count, c.duplicates);
    EXPECT_EQ(preview.matched_count + preview.not_matched_count, preview.requested_count);
    EXPECT_EQ(preview.scan_summary, (ImportSummary{1, 2, 3, 4}));
    for (const PreviewLine& result : preview.results) {
      EXPECT_FALSE(result.planned_track);
      EXPECT_TRUE(result.candidate_catalog_tracks.empty());
      EXPECT_TRUE(result.taken_catalog_tracks.empty());
      // Their room goes too: kept, it would hold a long list's tracks' worth.
      EXPECT_EQ(result.candidate_catalog_tracks.capacity(), 0u);
      // An emptied vector normally keeps its memory, so clear() alone would fail this check.
      EXPECT_EQ(result.taken_catalog_tracks.capacity(), 0u);
    }
  }
}

TEST(ImportPreviewJson, IsOneCompactObjectInFieldOrder) {
  // The artist and the matched track are left unset so that the text must show them as null
  // instead of leaving the fields out.
  PreviewLine line;
  line.line_number = 2;
  line.requested = "???";
  line.requested_title = "???";
  line.status = LineStatus::Invalid;
  line.reason = kReasonInvalid;
  line.planned_track = library::CatalogTrack{};  // never written
  const ImportPreview preview{"my set.txt", 1, 0, 1, 0, {line}, {10, 8, 1, 1}};
  // Compared as text, not as parsed JSON, because field order and the absence of spaces are part
  // of what is checked.
  EXPECT_EQ(import_preview_json(preview),
            R"({"fileName":"my set.txt","requestedCount":1,"matchedCount":0,"notMatchedCount":1,)"
            R"("duplicateCount":0,"results":[{"lineNumber":2,"requested":"???","requestedArtist":null,)"
            R"("requestedTitle":"???","status":"invalid","ambiguityKind":null,)"
            R"("reason":"The line has no track title.","matchedTrack":null,"candidateTracks":[]}],)"
            R"("scanSummary":{"totalRecords":10,"eligibleTracks":8,"excludedStreaming":1,)"
            R"("excludedUnavailable":1}})");
  // With no rows, "results" must be an empty array, not null.
  EXPECT_EQ(import_preview_json({"empty.txt", 0, 0, 0, 0, {}, {}}),
            R"({"fileName":"empty.txt","requestedCount":0,"matchedCount":0,"notMatchedCount":0,)"
            R"("duplicateCount":0,"results":[],"scanSummary":{"totalRecords":0,"eligibleTracks":0,)"
            R"("excludedStreaming":0,"excludedUnavailable":0}})");
}

// The text is written row by row; it must read as every row written whole.
TEST_F(ImportPreviewOnTheRealSchema, TheAnswerTextHoldsEveryRowAsItsOwnJson) {
  const PreviewRun run = run_preview(root(), fixture_.list);
  ASSERT_TRUE(run.preview.ok()) << run.preview.error().message;
  const ImportPreview& preview = *run.preview;
  // The parsed form has to keep the fields in their written order: the rows are turned back into
  // text below, and sorted keys would make equal rows differ.
  const OrderedJson written = OrderedJson::parse(import_preview_json(preview));
  // Asserted first, because the loop indexes the parsed array by the number of rows in the
  // preview.
  ASSERT_EQ(written["results"].size(), preview.results.size());
  for (std::size_t i = 0; i < preview.results.size(); ++i) {
    std::string row;
    append_json(row, preview.results[i]);
    EXPECT_EQ(compact_json(written["results"][i]), row);
  }
  EXPECT_EQ(written["requestedCount"], preview.requested_count);
  EXPECT_EQ(compact_json(written["scanSummary"]), compact_json(OrderedJson(preview.scan_summary)));
}

}  // namespace
}  // namespace vaskel::matching

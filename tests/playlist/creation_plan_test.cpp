#include "playlist/creation_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kept_track.hpp"

namespace vaskel::playlist {
namespace {

using library::CatalogTrack;
using matching::LineStatus;
using matching::PreviewLine;
using matching::TrackSelection;

CatalogTrack track(std::int64_t id, std::string uuid = "db") {
  CatalogTrack made;
  const std::string title = "Title " + std::to_string(id);
  const std::string path = "../Music/" + std::to_string(id) + ".mp3";
  made.database_uuid = uuid;
  made.origin_track_id = id;
  made.artist = "Artist";
  made.title = title;
  made.path = path;
  made.cue_point_count = static_cast<std::uint64_t>(id);
  return testing::kept_track(made);
}

PreviewLine row(std::uint64_t line, LineStatus status) {
  PreviewLine made;
  made.line_number = line;
  made.requested = "Artist - Line " + std::to_string(line);
  made.requested_artist = "Artist";
  made.requested_title = "Line " + std::to_string(line);
  made.status = status;
  made.reason = "reason of a line";
  return made;
}

PreviewLine matched(std::uint64_t line, const CatalogTrack& planned) {
  PreviewLine made = row(line, LineStatus::Matched);
  made.matched_track = matching::make_candidate_track(planned, 0.9, 1.0, 0.95);
  made.candidate_tracks = {*made.matched_track};
  made.planned_track = planned;
  made.candidate_catalog_tracks = {planned};
  return made;
}

// Candidates as the preview leaves them: `offered` kept, `taken` lost to
// other lines.
PreviewLine ambiguous(std::uint64_t line, std::vector<CatalogTrack> offered, std::vector<CatalogTrack> taken = {}) {
  PreviewLine made = row(line, offered.empty() ? LineStatus::Duplicate : LineStatus::Ambiguous);
  if (!offered.empty()) made.ambiguity_kind = matching::AmbiguityKind::Similar;
  for (const CatalogTrack& candidate : offered) {
    made.candidate_tracks.push_back(matching::make_candidate_track(candidate, 0.5, 0.5, 0.5));
  }
  made.candidate_catalog_tracks = std::move(offered);
  made.taken_catalog_tracks = std::move(taken);
  return made;
}

// The row as the report shows a track settled on it.
PreviewLine settled(const PreviewLine& source, LineStatus status, StaticText reason, const CatalogTrack& on) {
  PreviewLine copy = source;
  copy.status = status;
  copy.ambiguity_kind.reset();
  copy.reason = reason;
  copy.matched_track = matching::make_candidate_track(on, 1.0, 1.0, 1.0);
  copy.candidate_tracks.clear();
  copy.candidate_catalog_tracks.clear();
  copy.taken_catalog_tracks.clear();
  return copy;
}

// What the report shows of `rows` besides the added.
ReportedRows reported(const std::vector<PreviewLine>& rows, const CreationPlan& plan) {
  return split_reported_rows(rows, plan.marked_lines, plan.found_duplicates);
}

std::vector<std::int64_t> added_ids(const CreationPlan& plan) {
  std::vector<std::int64_t> ids;
  for (const PlannedEntry& entry : plan.added) ids.push_back(entry.track.origin_track_id);
  return ids;
}

TEST(CreationPlan, SortsEveryRowIntoAddedDuplicatesOrNotAdded) {
  const CatalogTrack t1 = track(1), t2 = track(2), t3 = track(3), t4 = track(4);
  const std::vector<PreviewLine> rows = {
      matched(1, t1),
      [&] { PreviewLine line = row(2, LineStatus::Duplicate); line.matched_track = matching::make_candidate_track(t1, 1, 1, 1); return line; }(),
      ambiguous(3, {t2, t3}),
      row(4, LineStatus::NotFound),
      row(5, LineStatus::Invalid),
      ambiguous(6, {t4}),  // no pick
      matched(7, t2),      // picked on line 3 already
  };
  const std::vector<TrackSelection> picks = {{3, "db", 3}, {3, "db", 2}, {3, "db", 2}};
  const auto plan = build_creation_plan(rows, picks);
  ASSERT_TRUE(plan.ok()) << plan.error().message;

  // Candidate order within a line, whatever the order of the picks.
  EXPECT_EQ(added_ids(*plan), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(plan->added[0].line, rows[0]);
  EXPECT_EQ(plan->added[1].line, settled(rows[2], LineStatus::Matched, kReasonPickedManually, t2));
  EXPECT_EQ(plan->added[2].line, settled(rows[2], LineStatus::Matched, kReasonPickedManually, t3));
  EXPECT_EQ(plan->added[1].line.line_number, 3u);
  // The preview's duplicate first, then the one found here.
  EXPECT_EQ(reported(rows, *plan).duplicates,
            (std::vector<PreviewLine>{rows[1], settled(rows[6], LineStatus::Duplicate, kReasonMatchAlreadyPlanned, t2)}));
  EXPECT_EQ(plan->marked_lines, (LineNumbers{3}));
  EXPECT_EQ(reported(rows, *plan).not_added, (std::vector<PreviewLine>{rows[3], rows[4], rows[5]}));
}

TEST(CreationPlan, APickOfATrackAlreadyPlannedIsADuplicateAndTheLineNotAdded) {
  const CatalogTrack t1 = track(1), t2 = track(2);
  const std::vector<PreviewLine> rows = {matched(1, t1), ambiguous(2, {t2}, {t1})};
  const auto plan = build_creation_plan(rows, std::vector<TrackSelection>{{2, "db", 1}});
  ASSERT_TRUE(plan.ok()) << plan.error().message;
  EXPECT_EQ(added_ids(*plan), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(reported(rows, *plan).duplicates,
            (std::vector<PreviewLine>{settled(rows[1], LineStatus::Duplicate, kReasonPickAlreadyPlanned, t1)}));
  EXPECT_TRUE(reported(rows, *plan).not_added.empty());
}

// Two lines offer the same two tracks; the preview gave the first one to
// line 1, so line 2 offers only the second and keeps the first aside. The
// user picks the same track on both: it is written once, and line 2 is
// reported as its duplicate instead of the whole selection being refused.
TEST(CreationPlan, OneTrackPickedOnTwoLinesIsWrittenOnce) {
  const CatalogTrack x = track(10), y = track(11);
  const struct {
    const char* name;
    std::vector<PreviewLine> rows;
  } cases[] = {
      // Line 1 keeps both; line 2 lost the one line 1 reserved.
      {"line 2 lost the picked track", {ambiguous(1, {x, y}), ambiguous(2, {x}, {y})}},
      // Line 2 lost both and stands as a duplicate in the preview.
      {"line 2 lost every track", {ambiguous(1, {y, x}), ambiguous(2, {}, {y, x})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TrackSelection> picks = {{1, "db", 11}, {2, "db", 11}};
    const auto plan = build_creation_plan(c.rows, picks);
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    EXPECT_EQ(added_ids(*plan), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(plan->added[0].line, settled(c.rows[0], LineStatus::Matched, kReasonPickedManually, y));
    EXPECT_EQ(reported(c.rows, *plan).duplicates,
              (std::vector<PreviewLine>{settled(c.rows[1], LineStatus::Duplicate, kReasonPickAlreadyPlanned, y)}));
    EXPECT_TRUE(reported(c.rows, *plan).not_added.empty());
  }
}

TEST(CreationPlan, RefusesPicksThatNoLineOffers) {
  const CatalogTrack t1 = track(1), t2 = track(2);
  const std::vector<PreviewLine> rows = {matched(1, t1), ambiguous(2, {t2}), row(3, LineStatus::NotFound)};
  const struct {
    const char* name;
    std::vector<TrackSelection> picks;
  } cases[] = {
      {"the wrong line", {{1, "db", 2}}},
      {"a line that is not ambiguous", {{1, "db", 1}}},
      {"a track the line does not offer", {{2, "db", 3}}},
      {"another database", {{2, "other", 2}}},
      {"one good, one bad", {{2, "db", 2}, {3, "db", 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = build_creation_plan(rows, c.picks);
    ASSERT_FALSE(plan.ok());
    EXPECT_EQ(plan.error().message, kSelectionMismatchMessage);
  }
}

TEST(CreationPlan, WithoutPicksTakesNoCandidateAndAnEmptyPreviewPlansNothing) {
  const CatalogTrack t1 = track(1), t2 = track(2);
  const std::vector<PreviewLine> rows = {ambiguous(1, {t1, t2}), matched(2, t2)};
  const auto plan = build_creation_plan(rows, {});
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(added_ids(*plan), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(reported(rows, *plan).not_added, (std::vector<PreviewLine>{rows[0]}));

  const auto empty = build_creation_plan({}, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, CreationPlan{});
}

// A track is the pair (database, id): the same id in another database is
// another track.
TEST(CreationPlan, TellsTracksApartByTheirDatabase) {
  const std::vector<PreviewLine> rows = {matched(1, track(1, "a")), matched(2, track(1, "b")),
                                         matched(3, track(1, "a"))};
  const auto plan = build_creation_plan(rows, {});
  ASSERT_TRUE(plan.ok());
  ASSERT_EQ(plan->added.size(), 2u);
  EXPECT_EQ(plan->added[1].track.database_uuid, "b");
  const std::vector<PreviewLine> duplicates = reported(rows, *plan).duplicates;
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0].line_number, 3u);
}

}  // namespace
}  // namespace vaskel::playlist

// What the command reports, end to end on a real library: the user's picks
// against the writer's own re-run of the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/creation_plan.hpp"
#include "playlist/writer_bench.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::playlist {
namespace {

using matching::LineStatus;
using testing::WriterBench;

// Two lines without an artist offer the same two tracks [X, Y]; the user
// picks Y on both, as the page lets them, and the page counts one added
// track and one duplicate. The re-run gives line 1 its pick and takes Y
// from line 2's candidates: the pick on line 2 still counts as a choice
// that line offered, so Y is written once and line 2 is its duplicate.
TEST(CreatePlaylist, WritesATrackPickedOnTwoLinesOnceAndReportsTheSecondAsADuplicate) {
  WriterBench bench;
  const auto list = bench.library().write_file("lists/twice.txt", "Porcelain\nPorcelain\n");
  auto ask = [&](std::vector<matching::TrackSelection> picks, std::string name) {
    auto request = bench.request(std::move(name), std::move(picks));
    request.txt_path = list.string();
    return bench.create(request);
  };

  // Without picks: both lines ambiguous and not added; line 1 shows both.
  const auto unpicked = ask({}, "Look");
  ASSERT_TRUE(unpicked.ok()) << unpicked.error().message;
  ASSERT_EQ(unpicked->not_added.size(), 2u);
  const auto& offered = unpicked->not_added[0].candidate_tracks;
  ASSERT_EQ(offered.size(), 2u);
  const matching::CandidateTrack& y = offered[1];

  const auto created = ask({{1, y.database_uuid, y.origin_track_id}, {2, y.database_uuid, y.origin_track_id}}, "Twice");
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->requested_count, 2u);
  EXPECT_EQ(created->added_count, 1u);
  EXPECT_EQ(created->duplicate_count, 1u);
  EXPECT_EQ(created->not_added_count, 0u);
  ASSERT_EQ(created->added.size(), 1u);
  EXPECT_EQ(created->added[0].line_number, 1u);
  EXPECT_EQ(created->added[0].status, LineStatus::Matched);
  EXPECT_EQ(created->added[0].reason, kReasonPickedManually);
  EXPECT_EQ(created->added[0].matched_track->key(), y.key());
  ASSERT_EQ(created->duplicates.size(), 1u);
  EXPECT_EQ(created->duplicates[0].line_number, 2u);
  EXPECT_EQ(created->duplicates[0].status, LineStatus::Duplicate);
  EXPECT_EQ(created->duplicates[0].reason, kReasonPickAlreadyPlanned);
  EXPECT_EQ(created->duplicates[0].matched_track->key(), y.key());
  EXPECT_TRUE(created->duplicates[0].candidate_tracks.empty());
  EXPECT_EQ(bench.library().db().integer("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?",
                                         {created->playlist_id}),
            1);
  bench.library().close();
}

}  // namespace
}  // namespace vaskel::playlist

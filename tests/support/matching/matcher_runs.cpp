/*
 * Runs one matching job and keeps the progress calls it made beside its rows, so that two runs can
 * be compared in full. The same sink goes to either matcher and fills the run that is returned.
 * The comparison takes the JSON text first, then fields read straight from the records, then the
 * reports in their order.
 */
#include "support/matching/matcher_runs.hpp"

#include <gtest/gtest.h>

#include "common/json.hpp"
#include "matching/matcher.hpp"
#include "support/reference_matcher.hpp"

namespace vaskel::testing {

MatcherRun run_matcher(std::size_t workers, std::span<const library::CatalogTrack> tracks,
                       std::string_view text, const matching::MatchPreferences& preferences,
                       std::span<const matching::TrackSelection> locked_tracks,
                       matching::WriterTracks writer_tracks) {
  MatcherRun run;
  const ProgressSink sink = [&](ProgressStage stage, std::uint64_t completed, std::uint64_t total) {
    run.reports.push_back({stage, completed, total});
  };
  // writer_tracks goes to the threaded matcher alone; with 0 workers the argument has no effect.
  run.rows = workers == 0
                 ? reference_match_track_list(tracks, text, preferences, locked_tracks, sink)
                 : matching::detail::match_track_list_on(workers, tracks, text, preferences, locked_tracks, sink,
                                                          writer_tracks);
  return run;
}

std::string serialized(const Result<std::vector<matching::PreviewLine>>& rows) {
  if (!rows) return "error: " + rows.error().message;
  std::string text;
  matching::append_rows_json(text, *rows);
  return text;
}

void expect_same_runs(const MatcherRun& expected, const MatcherRun& actual, matching::WriterTracks actual_tracks) {
  EXPECT_EQ(serialized(actual.rows), serialized(expected.rows));
  if (expected.rows && actual.rows) {
    // ASSERT_EQ leaves the function on a mismatch, which keeps the loop from indexing past the
    // shorter vector; the reports are then not compared.
    ASSERT_EQ(actual.rows->size(), expected.rows->size());
    const bool left = actual_tracks == matching::WriterTracks::Left;
    for (std::size_t i = 0; i < expected.rows->size(); ++i) {
      const matching::PreviewLine& got = (*actual.rows)[i];
      const matching::PreviewLine& wanted = (*expected.rows)[i];
      EXPECT_EQ(got.planned_track, wanted.planned_track) << "row " << i;
      // A run made with WriterTracks::Left must hold a default-constructed value here, whatever
      // the expected run found.
      EXPECT_EQ(got.candidate_catalog_tracks, left ? decltype(wanted.candidate_catalog_tracks)()
                                                   : wanted.candidate_catalog_tracks)
          << "row " << i;
      EXPECT_EQ(got.taken_catalog_tracks, left ? decltype(wanted.taken_catalog_tracks)() : wanted.taken_catalog_tracks)
          << "row " << i;
    }
  }
  EXPECT_EQ(actual.reports, expected.reports);
}

}  // namespace vaskel::testing

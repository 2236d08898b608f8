// Runs of the product's matcher beside the reference matcher, with the
// progress reports each made, for tests that compare the two.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "matching/match_records.hpp"
#include "matching/preferences.hpp"

namespace vaskel::testing {

struct ProgressReport {
  ProgressStage stage;
  std::uint64_t completed = 0;
  std::uint64_t total = 0;
  bool operator==(const ProgressReport&) const = default;
};

struct MatcherRun {
  Result<std::vector<matching::PreviewLine>> rows = std::vector<matching::PreviewLine>{};
  std::vector<ProgressReport> reports;
};

// The product's matcher on `workers` threads, or the reference (workers 0,
// which keeps the writer's tracks).
MatcherRun run_matcher(std::size_t workers, std::span<const library::CatalogTrack> tracks,
                       std::string_view text, const matching::MatchPreferences& preferences = {},
                       std::span<const matching::TrackSelection> locked_tracks = {},
                       matching::WriterTracks writer_tracks = matching::WriterTracks::Kept);

// The rows as the page receives them: a JSON array of their public fields,
// or the error message.
std::string serialized(const Result<std::vector<matching::PreviewLine>>& rows);

// Adds a test failure for every difference between the two runs: the
// serialised rows, the internal fields, the reports. Of a run that left
// the writer's tracks (`actual_tracks`), the candidates' catalog tracks
// must be missing instead.
void expect_same_runs(const MatcherRun& expected, const MatcherRun& actual,
                      matching::WriterTracks actual_tracks = matching::WriterTracks::Kept);

}  // namespace vaskel::testing

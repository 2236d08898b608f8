// Import previews run as the page runs them, for the preview benchmarks:
// lists drawn from a synthetic library's catalog, one preview timed stage
// by stage, and a fresh process of the benchmark for a measurement whose
// memory must be its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "support/match_corpus.hpp"

namespace vaskel::bench {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to);

// Runs this program again with `arguments`, its output shown; its exit
// status.
int run_in_fresh_process(const std::vector<std::string>& arguments);

inline constexpr std::size_t kListLines = 2000;

// A list of kListLines lines drawn from the library's own catalog: by
// default most lines exactly as the tags say.
Result<void> write_track_list(const std::filesystem::path& root, const std::filesystem::path& list,
                              const std::optional<testing::LineMix>& lines = std::nullopt);

// A list of kListLines "Artist - Title" lines of as many distinct tracks of
// the library, each matched exactly and alone; the tracks in list order.
Result<std::vector<library::CatalogTrack>> write_exact_track_list(const std::filesystem::path& root,
                                                                  const std::filesystem::path& list);

struct PreviewTimes {
  double whole = 0;
  double matching = 0;  // the "indexing" and "matching" stages
  double catalog = 0;   // the "preparing" and "scanning" stages
  std::string rows;     // the counts
  std::vector<std::pair<std::string, double>> stages;
};

// One whole preview, as the page asks for it, with its stages.
Result<PreviewTimes> time_preview(const std::filesystem::path& root, const std::filesystem::path& list);

}  // namespace vaskel::bench

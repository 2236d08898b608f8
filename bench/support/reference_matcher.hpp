// The matcher written plainly, step by step as its rules read, with the
// plain similarity functions: no indexes of our own, no precomputed forms,
// no bounds, one thread. The product's matcher must give the same rows and
// the same progress reports; tests and benchmarks compare the two.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "matching/match_records.hpp"
#include "matching/preferences.hpp"

namespace vaskel::testing {

Result<std::vector<matching::PreviewLine>> reference_match_track_list(
    std::span<const library::CatalogTrack> tracks, std::string_view text,
    const matching::MatchPreferences& preferences,
    std::span<const matching::TrackSelection> locked_tracks, const ProgressSink& sink);

}  // namespace vaskel::testing

// Matching a track list against a library's catalog: one row per requested
// line with its status, reason and candidates. The rows depend only on the
// catalog, the text, the preferences and the locked selections, so the
// playlist writer's re-run gets exactly the preview's rows.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "matching/match_records.hpp"
#include "matching/preferences.hpp"

namespace vaskel::matching {

// Reports "indexing" 0/0, then "matching" 0/N, R/N before each of the N
// non-empty lines (R rows made so far) and N/N at the end, all from the
// calling thread. Fails only when a locked selection no longer fits its
// line: "Locked selection on line {} is no longer available. Review the
// import again." Lines are matched on several threads; nothing of the
// result depends on that.
Result<std::vector<PreviewLine>> match_track_list(std::span<const library::CatalogTrack> tracks,
                                                  std::string_view text,
                                                  const MatchPreferences& preferences,
                                                  std::span<const TrackSelection> locked_tracks,
                                                  const ProgressSink& sink,
                                                  WriterTracks writer_tracks = WriterTracks::Kept);

namespace detail {

// match_track_list on up to `workers` threads (1: the calling thread only).
Result<std::vector<PreviewLine>> match_track_list_on(std::size_t workers,
                                                     std::span<const library::CatalogTrack> tracks,
                                                     std::string_view text,
                                                     const MatchPreferences& preferences,
                                                     std::span<const TrackSelection> locked_tracks,
                                                     const ProgressSink& sink,
                                                     WriterTracks writer_tracks = WriterTracks::Kept);

}  // namespace detail

}  // namespace vaskel::matching

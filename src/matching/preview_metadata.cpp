/*
 * Fills in the lighting flags of the tracks that preview rows show. A first pass collects the
 * distinct paths, which give the progress total and the read-ahead list; a second pass over the
 * rows resolves each shown track and then passes the flags on to the row's catalog copies. Both
 * passes must visit matched track and candidates in the same order, so a change to one loop needs
 * the same change in the other.
 */
#include "matching/preview_metadata.hpp"

#include <unordered_set>
#include <string_view>

namespace vaskel::matching {

namespace {

void set_flags(CandidateTrack& track, library::SoundSwitchFlags flags) {
  track.sound_switch = flags.sound_switch;
  track.sound_switch_available = flags.sound_switch_available;
}

// A catalog copy takes the flags of its path only when that path was read
// for a track the row shows.
void copy_cached_flags(const library::CatalogMetadata& metadata, library::CatalogTrack& track) {
  if (const auto flags = metadata.cached(std::string(track.path))) {
    track.sound_switch = flags->sound_switch;
    track.sound_switch_available = flags->sound_switch_available;
  }
}

}  // namespace

std::vector<std::string> preview_paths(std::span<const PreviewLine> rows) {
  std::vector<std::string> paths;
  // The views point into the rows' own strings, not into `paths`, whose strings may move as it
  // grows.
  std::unordered_set<std::string_view> seen;
  const auto meet = [&](const std::string& path) {
    if (seen.insert(path).second) paths.push_back(path);
  };
  for (const PreviewLine& row : rows) {
    if (row.matched_track) meet(row.matched_track->path);
    for (const CandidateTrack& candidate : row.candidate_tracks) meet(candidate.path);
  }
  return paths;
}

Result<std::uint64_t> attach_catalog_metadata(const library::Connection& connection,
                                              std::vector<PreviewLine>& rows,
                                              const library::ResolvedFiles* resolved_files,
                                              const ProgressSink& progress) {
  std::vector<std::string> paths = preview_paths(rows);
  // The size is taken here because the list is moved away below. A failure returns before any row
  // is touched.
  auto metadata = library::CatalogMetadata::start(connection, resolved_files, progress, paths.size());
  if (!metadata) return std::move(metadata).error();
  // The walk below meets the texts in this very order.
  metadata->read_ahead(std::move(paths));
  for (PreviewLine& row : rows) {
    if (row.matched_track) {
      set_flags(*row.matched_track, metadata->resolve_track_metadata(row.matched_track->path));
    }
    for (CandidateTrack& candidate : row.candidate_tracks) {
      set_flags(candidate, metadata->resolve_track_metadata(candidate.path));
    }
    // The copies come after the row's shown tracks, since they only look up flags already read and
    // never cause a read themselves.
    if (row.planned_track) copy_cached_flags(*metadata, *row.planned_track);
    for (library::CatalogTrack& track : row.candidate_catalog_tracks) copy_cached_flags(*metadata, track);
    for (library::CatalogTrack& track : row.taken_catalog_tracks) copy_cached_flags(*metadata, track);
  }
  return metadata->finish();
}

}  // namespace vaskel::matching

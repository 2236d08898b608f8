// One requested line matched on its own: everything of its row that does
// not depend on the other lines. Which tracks earlier lines planned, and so
// whether a matched line is a duplicate, is left to the caller, which walks
// the lines in order.
#pragma once

#include <span>

#include "matching/detail/fuzzy_search.hpp"
#include "matching/detail/match_catalog.hpp"
#include "matching/match_records.hpp"
#include "matching/preferences.hpp"
#include "matching/text_normalization.hpp"
#include "matching/track_list_text.hpp"

namespace vaskel::matching::detail {

// The line's own analysis, before any catalog search.
struct LineQuery {
  const NumberedLine* line = nullptr;
  ArtistTitle requested;
  std::optional<std::string> artist_form;  // normalize_artist of the requested artist
  std::string normal_title;
  std::span<const std::uint32_t> exact_hits;  // empty for an invalid line

  bool needs_fuzzy_search() const { return !normal_title.empty() && exact_hits.empty(); }
};

// The line's own analysis with the exact indexes' hits, while the catalog
// still has them.
LineQuery query_line(const MatchCatalog& catalog, const NumberedLine& line);
// The same without the indexes, for a line whose look-up found nothing.
LineQuery query_line_without_hits(const NumberedLine& line);

// The row's candidates stay catalog indexes until complete_row: copies of
// their tracks' texts, made for every line while the catalog's index is
// still held, were a large part of the peak.
struct LineOutcome {
  PreviewLine row;  // "matched", "ambiguous", "notFound" or "invalid", without its tracks
  std::vector<ScoredCandidate> candidates;  // in preference order
  bool planned = false;  // the first candidate is the line's plan
  // A lock on the line names no candidate of it (or the line has none).
  bool lock_unavailable = false;
};

// `scratch` is needed only for a query that needs the fuzzy search, after
// the catalog's fuzzy search was prepared.
LineOutcome match_line(const MatchCatalog& catalog, const LineQuery& query,
                       const MatchPreferences& preferences,
                       std::span<const TrackSelection> locked_tracks, FuzzyScratch* scratch);

// Gives the row its candidate tracks from `tracks` (those the outcome's
// indexes are into) and, when the line was planned, its matched track,
// and its planned track unless it is a duplicate by now.
PreviewLine complete_row(LineOutcome outcome, std::span<const library::CatalogTrack> tracks,
                         WriterTracks writer_tracks);

}  // namespace vaskel::matching::detail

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

LineQuery query_line(const MatchCatalog& catalog, const NumberedLine& line);

struct LineOutcome {
  PreviewLine row;  // "matched", "ambiguous", "notFound" or "invalid"
  // A lock on the line names no candidate of it (or the line has none).
  bool lock_unavailable = false;
};

// `scratch` is needed only for a query that needs the fuzzy search, after
// the catalog's fuzzy search was prepared.
LineOutcome match_line(const MatchCatalog& catalog, const LineQuery& query,
                       const MatchPreferences& preferences,
                       std::span<const TrackSelection> locked_tracks, FuzzyScratch* scratch,
                       WriterTracks writer_tracks);

}  // namespace vaskel::matching::detail

/*
 * Turns one requested line into a preview row with ranked candidates. The line's text is split and
 * normalised into a query, to which the catalog's exact hits may be added. Matching scores those
 * hits, or runs the fuzzy search when there are none, then sorts by preference, checks the locks
 * and settles the status. Candidates stay track indexes until the row is completed, so completion
 * needs the tracks in the same order as the catalog had them.
 */
#include "matching/detail/line_matcher.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "matching/text_normalization.hpp"

namespace vaskel::matching::detail {

namespace {

bool is_exactly_one(double similarity) {
  return std::abs(similarity - 1.0) < std::numeric_limits<double>::epsilon();
}

std::vector<ScoredCandidate> candidates_of(const MatchCatalog& catalog, const LineQuery& query,
                                           FuzzyScratch* scratch) {
  if (query.normal_title.empty()) return {};
  if (!query.needs_fuzzy_search()) {
    std::vector<ScoredCandidate> exact;
    exact.reserve(query.exact_hits.size());
    // An exact hit scores 1.0 for the artist even when the line named none; match_line therefore
    // also asks for a requested artist before it plans a track.
    for (const std::uint32_t track : query.exact_hits) exact.push_back({track, 1.0, 1.0});
    return exact;
  }
  return fuzzy_candidates(
      catalog, prepare_line_request(catalog, query.artist_form, query.requested.title, query.normal_title),
      *scratch);
}

// Every lock of the line names one of its candidates.
bool locks_fit(const MatchCatalog& catalog, const std::vector<ScoredCandidate>& candidates,
               std::span<const TrackSelection> locks) {
  if (candidates.empty()) return false;
  return std::all_of(locks.begin(), locks.end(), [&](const TrackSelection& lock) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const ScoredCandidate& candidate) {
      const library::CatalogTrack& track = catalog.tracks()[candidate.track];
      // Both parts must agree: the same origin_track_id under another database_uuid is a different
      // track.
      return track.origin_track_id == lock.origin_track_id && track.database_uuid == lock.database_uuid;
    });
  });
}

StaticText reason_of(LineStatus status) {
  switch (status) {
    case LineStatus::Invalid: return kReasonInvalid;
    case LineStatus::NotFound: return kReasonNotFound;
    case LineStatus::Matched: return kReasonMatched;
    case LineStatus::Ambiguous: return kReasonAmbiguous;
    case LineStatus::Duplicate: return kReasonAlreadyPlanned;
  }
  return "";
}

CandidateTrack candidate_track(const library::CatalogTrack& track, const ScoredCandidate& candidate) {
  return make_candidate_track(track, candidate.artist_similarity, candidate.title_similarity,
                              candidate_score(candidate.artist_similarity, candidate.title_similarity));
}

}  // namespace

LineQuery query_line_without_hits(const NumberedLine& line) {
  // The query points at the caller's line instead of copying it, so the line must outlive the
  // query.
  LineQuery query{&line, split_artist_title(line.text), {}, {}, {}};
  query.normal_title = normalize_text(query.requested.title);
  // With an empty normal title the artist form stays unset even if an artist was requested, as
  // such a line is never looked up.
  if (!query.normal_title.empty() && query.requested.artist) {
    query.artist_form = normalize_artist(*query.requested.artist);
  }
  return query;
}

LineQuery query_line(const MatchCatalog& catalog, const NumberedLine& line) {
  LineQuery query = query_line_without_hits(line);
  if (query.normal_title.empty()) return query;
  // A line with an artist never looks at the title index.
  query.exact_hits = query.artist_form ? catalog.tracks_by(*query.artist_form, query.normal_title)
                                       : catalog.tracks_titled(query.normal_title);
  return query;
}

LineOutcome match_line(const MatchCatalog& catalog, const LineQuery& query,
                       const MatchPreferences& preferences,
                       std::span<const TrackSelection> locked_tracks, FuzzyScratch* scratch) {
  LineOutcome outcome;
  outcome.candidates = candidates_of(catalog, query, scratch);
  std::vector<ScoredCandidate>& candidates = outcome.candidates;
  // Candidates that the order ranks equal keep their earlier order, which for exact hits is
  // catalog order. The sort has to come before the plan is decided, since that reads only the
  // front.
  std::stable_sort(candidates.begin(), candidates.end(), CandidateOrder(catalog.tracks(), preferences));

  std::vector<TrackSelection> locks;
  for (const TrackSelection& lock : locked_tracks) {
    if (lock.line_number == query.line->number) locks.push_back(lock);
  }
  // The row returned here is blank, without even its line number, so callers must test
  // lock_unavailable before using it.
  if (!locks.empty() && !locks_fit(catalog, candidates, locks)) return {{}, {}, false, true};
  // A locked line is left to the user, however sure its best candidate.
  outcome.planned = locks.empty() && query.requested.artist && !candidates.empty() &&
                    is_exactly_one(candidates.front().artist_similarity) &&
                    is_exactly_one(candidates.front().title_similarity);

  PreviewLine& row = outcome.row;
  row.line_number = query.line->number;
  row.requested = query.line->text;
  row.requested_artist = query.requested.artist;
  row.requested_title = query.requested.title;
  // The order of the tests matters: an empty title also yields no candidates and would otherwise
  // read as NotFound. Three exact hits for a line with an artist and no lock give Matched on the
  // preferred one; without an artist they give Ambiguous.
  row.status = query.normal_title.empty() ? LineStatus::Invalid
               : candidates.empty()       ? LineStatus::NotFound
               : outcome.planned          ? LineStatus::Matched
                                          : LineStatus::Ambiguous;
  if (row.status == LineStatus::Ambiguous) {
    row.ambiguity_kind = query.exact_hits.empty() ? AmbiguityKind::Similar : AmbiguityKind::MultipleExact;
  }
  row.reason = reason_of(row.status);
  return outcome;
}

PreviewLine complete_row(LineOutcome outcome, std::span<const library::CatalogTrack> tracks,
                         WriterTracks writer_tracks) {
  PreviewLine& row = outcome.row;
  const bool copies = writer_tracks == WriterTracks::Kept;
  row.candidate_tracks.reserve(outcome.candidates.size());
  if (copies) row.candidate_catalog_tracks.reserve(outcome.candidates.size());
  for (const ScoredCandidate& candidate : outcome.candidates) {
    const library::CatalogTrack& track = tracks[candidate.track];
    row.candidate_tracks.push_back(candidate_track(track, candidate));
    if (copies) row.candidate_catalog_tracks.push_back(track);
  }
  if (outcome.planned) {
    // A planned outcome has at least one candidate, so front() is valid here and below.
    row.matched_track = row.candidate_tracks.front();
    if (row.status == LineStatus::Matched) row.planned_track = tracks[outcome.candidates.front().track];
  }
  // The row is a reference into the parameter, so without the move it would be copied on return.
  return std::move(row);
}

}  // namespace vaskel::matching::detail

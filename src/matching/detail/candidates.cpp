/*
 * Reduces the admissions of one requested line to a single best entry per track key, then hands
 * them over as a plain list for sorting. The weighted score only settles which admission of a key
 * survives; the final order compares title and artist similarity separately.
 */
#include "matching/detail/candidates.hpp"

namespace vaskel::matching::detail {

namespace {

// The weights add up to 1, so similarities from 0 to 1 give a score in the same range.
constexpr double kTitleWeight = 0.6;
constexpr double kArtistWeight = 0.4;

}  // namespace

double candidate_score(double artist_similarity, double title_similarity) {
  return kTitleWeight * title_similarity + kArtistWeight * artist_similarity;
}

void keep_best_candidate(BestCandidates& best, std::uint32_t key, const ScoredCandidate& candidate) {
  const auto [stored, first] = best.entries_.meet(key);
  if (first) {
    stored = candidate;
    return;
  }
  // For example, artist 0.9 with title 0.8 scores 0.84 and gives way to artist 0.7 with title
  // 0.95, which scores 0.85.
  const double stored_score = candidate_score(stored.artist_similarity, stored.title_similarity);
  const double new_score = candidate_score(candidate.artist_similarity, candidate.title_similarity);
  const bool stored_stays =
      stored_score > new_score ||
      (stored_score == new_score && stored.title_similarity >= candidate.title_similarity);
  if (!stored_stays) stored = candidate;
}

std::vector<ScoredCandidate> drain_candidates(BestCandidates& best) {
  std::vector<ScoredCandidate> candidates;
  candidates.reserve(best.size());
  best.entries_.for_each([&](const ScoredCandidate& candidate) { candidates.push_back(candidate); });
  // Cleared so that the next line does not inherit this one's entries.
  best.entries_.clear();
  return candidates;
}

bool CandidateOrder::operator()(const ScoredCandidate& x, const ScoredCandidate& y) const {
  // Compared exactly, without a tolerance, because near-equality is not transitive and would break
  // the ordering a sort needs.
  if (x.title_similarity != y.title_similarity) return x.title_similarity > y.title_similarity;
  if (x.artist_similarity != y.artist_similarity) return x.artist_similarity > y.artist_similarity;
  const library::CatalogTrack& a = tracks_[x.track];
  const library::CatalogTrack& b = tracks_[y.track];
  if (preferences_.prefer_stems && a.stems != b.stems) return a.stems;
  if (preferences_.prefer_most_cue_points && a.cue_point_count != b.cue_point_count) {
    return a.cue_point_count > b.cue_point_count;
  }
  // std::string compares bytes as unsigned values, a prefix first.
  if (a.path != b.path) return a.path < b.path;
  // Settles tracks with equal paths, so their order does not depend on how they arrived.
  if (a.database_uuid != b.database_uuid) return a.database_uuid < b.database_uuid;
  return a.origin_track_id < b.origin_track_id;
}

}  // namespace vaskel::matching::detail

// Candidates of one requested line while the matcher works: a catalog track
// by its index with its two similarities, the rule that keeps the better of
// two admissions of one track, and the preference order of candidates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "library/catalog_track.hpp"
#include "matching/detail/met_scores.hpp"
#include "matching/preferences.hpp"

namespace vaskel::matching::detail {

struct ScoredCandidate {
  std::size_t track = 0;  // index into the catalog's tracks
  double artist_similarity = 0;
  double title_similarity = 0;
  bool operator==(const ScoredCandidate&) const = default;
};

// 0.6 x title + 0.4 x artist: the title product plus the artist product.
double candidate_score(double artist_similarity, double title_similarity);

// The fuzzy search's candidates by the id of their track key: tracks of the
// catalog that share a key share one entry. Kept for the keys a line
// admitted only, reused line after line.
class BestCandidates {
 public:
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The entry of a key that has one.
  const ScoredCandidate& at(std::uint32_t key) const { return *entries_.find(key); }

 private:
  friend void keep_best_candidate(BestCandidates&, std::uint32_t, const ScoredCandidate&);
  friend std::vector<ScoredCandidate> drain_candidates(BestCandidates&);

  MetScores<ScoredCandidate> entries_;
};

// Stores `candidate` under `key` unless the entry there scores higher, or
// scores the same with a title similarity at least as high.
void keep_best_candidate(BestCandidates& best, std::uint32_t key, const ScoredCandidate& candidate);

// The entries in the order their keys were first admitted, leaving `best`
// empty; the sort that follows decides.
std::vector<ScoredCandidate> drain_candidates(BestCandidates& best);

// compare_candidates_with_preferences: title similarity, artist similarity
// (higher first), then stems and cue points when the user prefers them,
// then path, database and track id ascending.
class CandidateOrder {
 public:
  CandidateOrder(std::span<const library::CatalogTrack> tracks, const MatchPreferences& preferences)
      : tracks_(tracks), preferences_(preferences) {}
  bool operator()(const ScoredCandidate& x, const ScoredCandidate& y) const;

 private:
  std::span<const library::CatalogTrack> tracks_;
  MatchPreferences preferences_;
};

}  // namespace vaskel::matching::detail

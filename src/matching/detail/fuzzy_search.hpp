// The fuzzy search of one requested line over the whole catalog, for a line
// that no exact index look-up answered: every track's tags and file-name
// pair scored against the line. For a line with an artist, every distinct
// artist text is scored at once, and then the titles of the few tracks
// whose artist passed, each distinct title text once; for a line without
// an artist, every distinct title text at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matching/detail/candidates.hpp"
#include "matching/detail/match_catalog.hpp"

namespace vaskel::matching::detail {

// The requested artist and title; a line with an artist normalises its
// artist once, a line without one its title.
struct LineRequest {
  std::optional<RequestForm> artist;
  std::string title;
  std::optional<RequestTitle> title_forms;  // without an artist only
};

LineRequest prepare_line_request(const MatchCatalog& catalog,
                                 const std::optional<std::string>& artist, std::string_view title);

// One worker's per-line scores, reused line after line. A score below its
// threshold is stored as kBelow.
class FuzzyScratch {
 public:
  explicit FuzzyScratch(const MatchCatalog& catalog);

 private:
  friend std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog&, const LineRequest&,
                                                       FuzzyScratch&);
  friend class LineScores;

  DistanceLimits gate_limits_;   // the artist gate
  DistanceLimits pair_limits_;   // the pair level
  std::uint32_t word_pass_ = 0;  // the word look-up pass, for `seen_`
  std::uint32_t line_ = 0;       // the line being searched, for `artist_line_`
  // Of a line with an artist: the artists that reached the gate (those whose
  // artist_line_ is the line's) with their scores.
  std::vector<double> artist_similarity_, artist_characters_;
  std::vector<std::uint32_t> artist_line_;
  std::vector<double> title_scores_;                           // from 0.70 up
  std::vector<double> title_characters_;                       // from 0.92 up
  std::vector<std::uint32_t> seen_;                            // word pass that last met a form
  std::vector<std::uint32_t> passing_artists_, passing_tracks_;  // of a line with an artist
  // A line with an artist: title_score and char_similarity of the title
  // texts met so far, from no threshold.
  std::unordered_map<std::string_view, double> line_title_scores_, line_title_characters_;
  BestCandidates best_;
};

// The admitted candidates, in no particular order.
std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch);

}  // namespace vaskel::matching::detail

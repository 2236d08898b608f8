// The fuzzy search of one requested line over the whole catalog, for a line
// that no exact index look-up answered: every track's tags and file-name
// pair scored against the line, through per-line memos of every distinct
// artist and title text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/detail/candidates.hpp"
#include "matching/detail/match_catalog.hpp"

namespace vaskel::matching::detail {

// The requested artist and title, normalised once for the line.
struct LineRequest {
  std::optional<RequestForm> artist;
  RequestTitle title;
};

LineRequest prepare_line_request(const MatchCatalog& catalog,
                                 const std::optional<std::string>& artist, std::string_view title);

// One worker's memos, reused line after line.
class FuzzyScratch {
 public:
  explicit FuzzyScratch(const MatchCatalog& catalog);

 private:
  friend std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog&, const LineRequest&,
                                                       FuzzyScratch&);
  template <class T>
  struct Memo {
    std::vector<std::uint32_t> line;  // the line whose value is stored
    std::vector<T> value;
  };
  std::uint32_t line_ = 0;
  Memo<ArtistScores> artists_;
  Memo<std::optional<double>> title_scores_;      // title_score, from 0.70 up
  Memo<std::optional<double>> title_characters_;  // char_similarity, from 0.92 up
  BestCandidates best_;
};

// The admitted candidates, in no particular order.
std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch);

}  // namespace vaskel::matching::detail

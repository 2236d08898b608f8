// The fuzzy search of one requested line over the whole catalog, for a line
// that no exact index look-up answered: every track's tags and file-name
// pair scored against the line. For a line with an artist, every distinct
// artist text and title form is scored at once to the level its admission
// needs, and then the few tracks either names, each title text once; for a
// line without an artist, every distinct title form at once, and then the
// tracks whose title passed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "matching/detail/candidates.hpp"
#include "matching/detail/match_catalog.hpp"

namespace vaskel::matching::detail {

// The requested artist and title, each normalised once per line.
struct LineRequest {
  std::optional<RequestForm> artist;
  RequestTitle title;
};

// `artist_form` is the normalize_artist form of the line's artist (none
// without one), `normal_title` the normalize_text form of its title.
LineRequest prepare_line_request(const MatchCatalog& catalog, const std::optional<std::string>& artist_form,
                                 std::string_view title, std::string_view normal_title);

// One worker's per-line scores, reused line after line: each kept with the
// line that computed it, so that a new line starts without clearing. A
// score below its threshold is stored as kBelow.
class FuzzyScratch {
 public:
  explicit FuzzyScratch(const MatchCatalog& catalog);
  // What one scratch for `catalog` holds: about 20 MB at 300,000 tracks.
  static std::size_t bytes_for(const MatchCatalog& catalog);

 private:
  friend std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog&, const LineRequest&,
                                                       FuzzyScratch&);
  friend class LineScores;

  DistanceLimits gate_limits_;   // the artist gate
  DistanceLimits pair_limits_;   // the pair level
  DistanceLimits strong_limits_; // the strong title
  std::uint32_t word_pass_ = 0;  // the word look-up pass, for `seen_`
  std::uint32_t line_ = 0;       // the line being searched
  // Of the artists scored for the line (artist_line_ the line's): their
  // scores from the gate up.
  std::vector<double> artist_similarity_, artist_characters_;
  std::vector<std::uint32_t> artist_line_;
  // Of the title forms scored for the line (their line the line's): the
  // better of the character and word scores from 0.70 up against the
  // requested title's normal form (the character score also from 0.92 up),
  // and against its core.
  struct FormScores {
    std::vector<double> score;
    std::vector<std::uint32_t> line;
    std::vector<std::uint32_t> passing;  // the forms that reached 0.70 in a scan of every form
  };
  FormScores full_, core_;
  std::vector<double> full_characters_;
  std::vector<std::uint32_t> seen_;  // word pass that last met a form
  std::vector<std::uint32_t> passing_artists_, strong_forms_, passing_tracks_;
  BestCandidates best_;
};

// The admitted candidates, in no particular order.
std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch);

}  // namespace vaskel::matching::detail

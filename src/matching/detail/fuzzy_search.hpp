// The fuzzy search of one requested line over the whole catalog, for a line
// that no exact index look-up answered: every track's tags and file-name
// pair scored against the line. For a line with an artist, every distinct
// artist text is scored at once from the artist gate up, below which no
// track is admitted, and then the tracks those artists name, each title
// text once; for a line without an artist, every distinct title form at
// once from the pair level up, and then the tracks whose title passed.
// Only texts that bounds from their lengths, characters and words leave
// able to reach a level are scored at all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "matching/detail/candidates.hpp"
#include "matching/detail/match_catalog.hpp"
#include "matching/detail/met_scores.hpp"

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

// One worker's per-line scores, reused line after line. A score below its
// threshold is stored as kBelow.
class FuzzyScratch {
 public:
  static constexpr double kBelow = -1.0;

  explicit FuzzyScratch(const MatchCatalog& catalog);

 private:
  friend std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog&, const LineRequest&,
                                                       FuzzyScratch&);
  friend class LineScores;

  // Of an artist scored for the line: its scores from the gate up.
  struct ArtistScores {
    double similarity = kBelow;
    double characters = kBelow;
  };
  // Of a title form scored for the line, against the requested title's
  // normal form (side 0) and against its core (side 1): the better of the
  // character and word scores from 0.70 up, and against the normal form
  // also the character score from 0.92 up.
  struct FormSide {
    double score = kBelow;
    double characters = kBelow;
    bool met = false;
  };
  using FormScores = std::array<FormSide, 2>;

  DistanceLimits gate_limits_;  // the artist gate
  DistanceLimits pair_limits_;  // the pair level
  // Kept per text a line met rather than per catalog text: dense tables of
  // every artist and form, six workers' worth, were a sixth of a preview's
  // peak.
  MetScores<ArtistScores> artists_;
  MetScores<FormScores> forms_;
  // Of each side: the forms that reached 0.70 in a scan of every form.
  std::array<std::vector<std::uint32_t>, 2> passing_forms_;
  // The forms (or artists) a word look-up has met: a bit each, cleared
  // after the look-up by the list of those it met.
  std::vector<bool> seen_;
  std::vector<std::uint32_t> word_met_;
  std::vector<std::span<const std::uint32_t>> word_lists_;  // of the request's words, for one number of words
  std::vector<std::uint32_t> passing_artists_, passing_tracks_;
  BestCandidates best_;
};

// The admitted candidates, in no particular order.
std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch);

}  // namespace vaskel::matching::detail

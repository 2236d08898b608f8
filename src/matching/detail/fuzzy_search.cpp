#include "matching/detail/fuzzy_search.hpp"

#include <algorithm>
#include <cmath>

#include "matching/detail/similarity_formulas.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching::detail {

namespace {

constexpr double kArtistGate = 0.55;        // below it on both sides a track is skipped
constexpr double kPairLevel = 0.70;         // both scores at least this admit
constexpr double kStrongTitle = 0.90;       // admits with an artist of at least the gate
constexpr double kFileNameSureness = 0.92;  // a file name this close is taken as it is
constexpr double kBelow = FuzzyScratch::kBelow;

bool admits(double artist, double title) {
  return (artist >= kPairLevel && title >= kPairLevel) || (artist >= kArtistGate && title >= kStrongTitle);
}

// Lengths that can reach `threshold` against `length` code points; a little
// wider than the exact test, which follows.
std::pair<std::size_t, std::size_t> length_window(std::size_t length, double threshold) {
  const double low = std::floor(static_cast<double>(length) * threshold) - 1;
  const double high = std::ceil(static_cast<double>(length) / threshold) + 1;
  return {low < 0 ? 0 : static_cast<std::size_t>(low), static_cast<std::size_t>(high)};
}

// The forms whose length differs from the request's by no more than the
// largest distance that keeps the limits' threshold: the first test of
// char_similarity_reaching, taken once per length.
template <class Visit>
void for_each_in_window(const FormTable& table, const RequestForm& request, const DistanceLimits& limits,
                        Visit visit) {
  const std::size_t mine = request.chars().size();
  const auto [low, high] = length_window(mine, limits.threshold());
  for (std::size_t length = low; length <= high; ++length) {
    const std::ptrdiff_t limit = limits.at(std::max(mine, length));
    const std::size_t difference = mine > length ? mine - length : length - mine;
    if (limit >= 0 && difference <= static_cast<std::size_t>(limit)) table.for_each_with_lengths(length, length, visit);
  }
}

// The fewest words that two forms of `mine` and `theirs` distinct words
// must have in common for `score` of them to reach `threshold`; 0 when no
// number does.
template <class Score>
std::size_t fewest_common_words(std::size_t mine, std::size_t theirs, double threshold, Score score) {
  for (std::size_t common = 1; common <= std::min(mine, theirs); ++common) {
    if (score(common, mine, theirs) >= threshold) return common;
  }
  return 0;
}

std::size_t common_words(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  std::size_t common = 0;
  for (auto x = a.begin(), y = b.begin(); x != a.end() && y != b.end();) {
    if (*x < *y) {
      ++x;
    } else if (*y < *x) {
      ++y;
    } else {
      ++common, ++x, ++y;
    }
  }
  return common;
}

}  // namespace

// The scores of one line against every text that needs them.
class LineScores {
 public:
  LineScores(const MatchCatalog& catalog, const LineRequest& request, FuzzyScratch& scratch)
      : catalog_(catalog),
        request_(request),
        scratch_(scratch),
        same_core_(request.title.full.chars() == request.title.core.chars()) {
    scratch.artists_.clear();
    scratch.forms_.clear();
  }

  // A line with an artist: the tracks that may be admitted, in catalog
  // order. A track is admitted only with an artist, of its tags or of its
  // file name, from the gate up (the file name's character score never
  // exceeds its artist similarity): every artist from the gate up is
  // scored, and its tracks are the ones visited.
  void tracks_for_artist(std::vector<std::uint32_t>& tracks) {
    score_artists_from_gate();
    tracks.clear();
    for (const std::uint32_t artist : scratch_.passing_artists_) {
      const std::span<const std::uint32_t> of = catalog_.tracks_with_artist(artist);
      tracks.insert(tracks.end(), of.begin(), of.end());
    }
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
  }
  // After tracks_for_artist: artist_similarity of one artist text from the
  // gate up, and its character part; below for every other artist.
  double artist_similarity(std::uint32_t artist) const { return scored_artist(artist).similarity; }
  double artist_characters(std::uint32_t artist) const { return scored_artist(artist).characters; }

  // A line without an artist: the scores against every title form; the
  // tracks whose titles reach the pair level, in catalog order.
  void score_every_title(std::vector<std::uint32_t>& tracks) {
    const RequestTitle& mine = request_.title;
    scan_forms(mine.full, kFull);
    if (!same_core_) scan_forms(mine.core, kCore);
    tracks.clear();
    const auto add_titles = [&](std::span<const std::uint32_t> titles) {
      for (const std::uint32_t title : titles) {
        const std::span<const std::uint32_t> of_title = catalog_.tracks_with_title(title);
        tracks.insert(tracks.end(), of_title.begin(), of_title.end());
      }
    };
    for (const std::uint32_t form : scratch_.passing_forms_[kFull]) add_titles(catalog_.titles_in_full(form));
    for (const std::uint32_t form : scratch_.passing_forms_[core_side()]) add_titles(catalog_.titles_in_core(form));
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
  }
  // After score_every_title: title_score and char_similarity of one title
  // text.
  double scored_title(std::uint32_t title) const {
    return std::max(stored(kFull, catalog_.full_form(title)).score,
                    stored(core_side(), catalog_.core_form(title)).score);
  }
  double scored_title_characters(std::uint32_t title) const {
    return stored(kFull, catalog_.full_form(title)).characters;
  }

  // A line with an artist: title_score and char_similarity of one title
  // text, each form scored when it is first asked for. title_score is the
  // best of four scores, so only those that reach the pair level can make
  // it reach it.
  double title_score(std::uint32_t title) {
    const std::uint32_t full = catalog_.full_form(title);
    const std::uint32_t core = catalog_.core_form(title);
    score_form_once(request_.title.full, kFull, full);
    score_form_once(same_core_ ? request_.title.full : request_.title.core, core_side(), core);
    return std::max(stored(kFull, full).score, stored(core_side(), core).score);
  }
  double title_characters(std::uint32_t title) {
    const std::uint32_t full = catalog_.full_form(title);
    score_form_once(request_.title.full, kFull, full);
    return stored(kFull, full).characters;
  }

 private:
  // The sides of a form's scores: against the requested normal form, whose
  // character scores are kept, and against the requested core.
  static constexpr std::size_t kFull = 0;
  static constexpr std::size_t kCore = 1;

  // Visits, once each, every form whose word score against `request`,
  // `score(common, request's words, form's words)`, can reach `threshold`:
  // of each number of words, the forms that can have enough words in
  // common. A form that needs c of the request's n words has one of any
  // n - c + 1 of them, so only the forms of those that fewest forms have
  // are looked at.
  template <class Score, class Visit>
  void for_each_with_enough_common_words(const FormTable& table, const RequestForm& request, double threshold,
                                         Score score, Visit visit) {
    const std::span<const std::uint32_t> mine = request.view().words;
    std::vector<bool>& seen = scratch_.seen_;
    std::vector<std::uint32_t>& met = scratch_.word_met_;
    std::vector<std::span<const std::uint32_t>>& lists = scratch_.word_lists_;
    met.clear();
    for (std::size_t theirs = 1; theirs <= table.most_words(); ++theirs) {
      const std::size_t common = fewest_common_words(mine.size(), theirs, threshold, score);
      if (common == 0) continue;
      lists.clear();
      for (const std::uint32_t word : mine) lists.push_back(table.with_word(word, theirs));
      const auto scanned = static_cast<std::ptrdiff_t>(mine.size() - common + 1);
      std::partial_sort(lists.begin(), lists.begin() + scanned, lists.end(),
                        [](const auto& x, const auto& y) { return x.size() < y.size(); });
      for (auto list = lists.begin(); list != lists.begin() + scanned; ++list) {
        for (const std::uint32_t id : *list) {
          if (seen[id]) continue;
          seen[id] = true;
          met.push_back(id);
          visit(id);
        }
      }
    }
    for (const std::uint32_t id : met) seen[id] = false;
  }

  void score_characters(std::uint32_t artist, FuzzyScratch::ArtistScores& scores) {
    if (const auto characters =
            char_similarity_reaching(*request_.artist, catalog_.artists()[artist], scratch_.gate_limits_)) {
      scores.characters = *characters;
      scores.similarity = std::max(scores.similarity, *characters);
    }
  }
  FuzzyScratch::ArtistScores scored_artist(std::uint32_t artist) const {
    const FuzzyScratch::ArtistScores* scores = scratch_.artists_.find(artist);
    return scores ? *scores : FuzzyScratch::ArtistScores{};
  }

  // Every artist whose word overlap or character score reaches the gate,
  // scored in full: `passing_artists_`.
  void score_artists_from_gate() {
    const FormTable& artists = catalog_.artists();
    const RequestForm& mine = *request_.artist;
    std::vector<std::uint32_t>& passing = scratch_.passing_artists_;
    passing.clear();
    for_each_with_enough_common_words(artists, mine, kArtistGate, overlap_from_counts, [&](std::uint32_t id) {
      const double overlap = overlap_from_counts(common_words(mine.view().words, artists[id].words),
                                                 mine.view().words.size(), artists[id].words.size());
      if (overlap < kArtistGate) return;
      FuzzyScratch::ArtistScores& scores = scratch_.artists_.meet(id).first;
      passing.push_back(id);
      scores.similarity = overlap;
      score_characters(id, scores);
    });
    for_each_in_window(artists, mine, scratch_.gate_limits_, [&](std::uint32_t id, FormView other) {
      if (scratch_.artists_.find(id)) return;
      const auto characters = char_similarity_reaching(mine, other, scratch_.gate_limits_);
      if (!characters) return;
      FuzzyScratch::ArtistScores& scores = scratch_.artists_.meet(id).first;
      passing.push_back(id);
      scores.characters = *characters;
      scores.similarity = *characters;
    });
  }

  // The scores against the core are those against the whole title when the
  // requested title is its own core.
  std::size_t core_side() const { return same_core_ ? kFull : kCore; }

  // A side not met this line is below on both scores.
  FuzzyScratch::FormSide stored(std::size_t side, std::uint32_t form) const {
    const FuzzyScratch::FormScores* scores = scratch_.forms_.find(form);
    return scores ? (*scores)[side] : FuzzyScratch::FormSide{};
  }

  // The first score of a form's side this line: its scores start below.
  std::pair<FuzzyScratch::FormSide&, bool> meet_form(std::size_t side, std::uint32_t form) {
    FuzzyScratch::FormSide& scores = scratch_.forms_.meet(form).first[side];
    const bool first = !scores.met;
    scores.met = true;
    return {scores, first};
  }

  // The word and character scores of one form against `mine`, from the pair
  // level up; on the full side the character score also as the file
  // name's, from its sureness up.
  void score_form_once(const RequestForm& mine, std::size_t side, std::uint32_t form) {
    const auto [scores, first] = meet_form(side, form);
    if (!first) return;
    const FormView other = catalog_.title_forms()[form];
    const double dice = dice_similarity(mine.view(), other);
    if (dice >= kPairLevel) scores.score = dice;
    if (const auto value = char_similarity_reaching(mine, other, scratch_.pair_limits_)) {
      scores.score = std::max(scores.score, *value);
      if (side == kFull && *value >= kFileNameSureness) scores.characters = *value;
    }
  }

  // Every form against `mine`: only forms that share a word have a word
  // score, only forms of a near length a character score.
  void scan_forms(const RequestForm& mine, std::size_t side) {
    const FormTable& forms = catalog_.title_forms();
    std::vector<std::uint32_t>& passing = scratch_.passing_forms_[side];
    passing.clear();
    const auto offer = [&](std::uint32_t form, double score) -> FuzzyScratch::FormSide& {
      const auto [scores, first] = meet_form(side, form);
      if (first) passing.push_back(form);
      scores.score = std::max(scores.score, score);
      return scores;
    };
    for_each_with_enough_common_words(forms, mine, kPairLevel, dice_from_counts, [&](std::uint32_t form) {
      const double dice = dice_similarity(mine.view(), forms[form]);
      if (dice >= kPairLevel) offer(form, dice);
    });
    for_each_in_window(forms, mine, scratch_.pair_limits_, [&](std::uint32_t form, FormView other) {
      if (const auto value = char_similarity_reaching(mine, other, scratch_.pair_limits_)) {
        FuzzyScratch::FormSide& scores = offer(form, *value);
        if (side == kFull && *value >= kFileNameSureness) scores.characters = *value;
      }
    });
  }

  const MatchCatalog& catalog_;
  const LineRequest& request_;
  FuzzyScratch& scratch_;
  const bool same_core_;  // the requested title is its own core
};

LineRequest prepare_line_request(const MatchCatalog& catalog, const std::optional<std::string>& artist_form,
                                 std::string_view title, std::string_view normal_title) {
  // The artist form and the core are normal forms, as normalize_text
  // would make them.
  std::optional<RequestForm> artist;
  if (artist_form) artist.emplace(*artist_form, *artist_form, catalog.words());
  const std::string core = title_core(title, normal_title);
  return {std::move(artist), RequestTitle{RequestForm(normal_title, normal_title, catalog.words()),
                                          RequestForm(core, core, catalog.words())}};
}

FuzzyScratch::FuzzyScratch(const MatchCatalog& catalog)
    : gate_limits_(kArtistGate),
      pair_limits_(kPairLevel),
      seen_(std::max(catalog.artists().size(), catalog.title_forms().size()), false) {}

namespace {

// Admits one track by its artist similarities (tags, file name; kBelow
// for none) and the character part of its file name's, with the scores of
// its titles as far as they are needed.
template <class ArtistScores, class TitleScores>
void admit_track(const TrackTexts& track, std::size_t i, const ArtistScores& artist, const TitleScores& title,
                 BestCandidates& best) {
  const bool has_pair = track.pair_artist != kNoText;
  const double tag = artist.similarity(track.tag_artist);
  const double file = has_pair ? artist.similarity(track.pair_artist) : kBelow;
  if (tag < kArtistGate && file < kArtistGate) return;

  if (tag >= kArtistGate) {
    const double score = title.of(track.tag_title);
    if (admits(tag, score)) keep_best_candidate(best, track.key, {i, tag, score});
  }
  if (!has_pair) return;
  const double characters = artist.characters(track.pair_artist);
  if (characters >= kFileNameSureness) {
    const double title_characters = title.characters_of(track.pair_title);
    if (title_characters >= kFileNameSureness) {
      keep_best_candidate(best, track.key, {i, characters, title_characters});
      return;
    }
  }
  if (file >= kArtistGate) {
    const double score = title.of(track.pair_title);
    if (admits(file, score)) keep_best_candidate(best, track.key, {i, file, score});
  }
}

}  // namespace

std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch) {
  LineScores scores(catalog, request, scratch);
  BestCandidates& best = scratch.best_;
  std::vector<std::uint32_t>& tracks = scratch.passing_tracks_;
  const std::span<const TrackTexts> texts = catalog.texts();
  if (request.artist) {
    struct {
      LineScores& scores;
      double similarity(std::uint32_t id) const { return scores.artist_similarity(id); }
      double characters(std::uint32_t id) const { return scores.artist_characters(id); }
    } artist{scores};
    struct {
      LineScores& scores;
      double of(std::uint32_t title) const { return scores.title_score(title); }
      double characters_of(std::uint32_t title) const { return scores.title_characters(title); }
    } title{scores};
    scores.tracks_for_artist(tracks);
    for (const std::uint32_t i : tracks) admit_track(texts[i], i, artist, title, best);
  } else {
    // Every artist scores 1.0 against a line without one, on both sides.
    struct {
      double similarity(std::uint32_t) const { return 1.0; }
      double characters(std::uint32_t) const { return 1.0; }
    } artist;
    struct {
      const LineScores& scores;
      double of(std::uint32_t title) const { return scores.scored_title(title); }
      double characters_of(std::uint32_t title) const { return scores.scored_title_characters(title); }
    } title{scores};
    // Only the tracks of titles that reached the pair level can be admitted.
    scores.score_every_title(tracks);
    for (const std::uint32_t i : tracks) admit_track(texts[i], i, artist, title, best);
  }
  return drain_candidates(best);
}

}  // namespace vaskel::matching::detail

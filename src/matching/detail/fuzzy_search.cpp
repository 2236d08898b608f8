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
constexpr double kBelow = -1.0;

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

template <class Visit>
void for_each_in_window(const FormTable& table, const RequestForm& request, double threshold, Visit visit) {
  const auto [low, high] = length_window(request.view().chars.size(), threshold);
  table.for_each_with_lengths(low, high, visit);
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
      : catalog_(catalog), request_(request), scratch_(scratch), line_(++scratch.line_) {}

  // artist_similarity and its character part against every artist text;
  // the artists that reach the gate.
  const std::vector<std::uint32_t>& score_every_artist() {
    const FormTable& artists = catalog_.artists();
    const RequestForm& mine = *request_.artist;
    std::vector<std::uint32_t>& passing = scratch_.passing_artists_;
    passing.clear();
    // The first score of an artist that reaches the gate.
    const auto pass = [&](std::uint32_t id) {
      if (scratch_.artist_line_[id] == line_) return;
      scratch_.artist_line_[id] = line_;
      scratch_.artist_similarity_[id] = kBelow;
      scratch_.artist_characters_[id] = kBelow;
      passing.push_back(id);
    };
    // Only artists that share a word have a word overlap.
    for_each_sharing_a_word(artists, mine, [&](std::uint32_t id) {
      const FormView other = artists[id];
      const double overlap = overlap_from_counts(common_words(mine.view().words, other.words),
                                                 mine.view().words.size(), other.words.size());
      if (overlap < kArtistGate) return;
      pass(id);
      scratch_.artist_similarity_[id] = overlap;
    });
    const DistanceLimits& limits = scratch_.gate_limits_;
    for_each_in_window(artists, mine, kArtistGate, [&](std::uint32_t id, FormView other) {
      const auto characters = char_similarity_reaching(mine, other, limits);
      if (!characters) return;
      pass(id);
      scratch_.artist_characters_[id] = *characters;
      scratch_.artist_similarity_[id] = std::max(scratch_.artist_similarity_[id], *characters);
    });
    return passing;
  }

  // title_score and char_similarity against every title text; the titles
  // that reach the pair level.
  const std::vector<std::uint32_t>& score_every_title() {
    const FormTable& titles = catalog_.titles();
    const FormTable& cores = catalog_.title_cores();
    const RequestTitle& mine = request_.title;
    std::vector<std::uint32_t>& passing = scratch_.passing_titles_;
    passing.clear();
    const auto offer = [&](std::uint32_t id, double score) {
      if (scratch_.title_line_[id] != line_) {
        scratch_.title_line_[id] = line_;
        scratch_.title_scores_[id] = kBelow;
        scratch_.title_characters_[id] = kBelow;
        passing.push_back(id);
      }
      scratch_.title_scores_[id] = std::max(scratch_.title_scores_[id], score);
    };
    // Only titles that share a word have a word score.
    for_each_sharing_a_word(titles, mine.full, [&](std::uint32_t id) {
      const double dice = dice_similarity(mine.full.view(), titles[id]);
      if (dice >= kPairLevel) offer(id, dice);
    });
    for_each_sharing_a_word(cores, mine.core, [&](std::uint32_t id) {
      const double dice = dice_similarity(mine.core.view(), cores[id]);
      if (dice >= kPairLevel) offer(id, dice);
    });
    const DistanceLimits& limits = scratch_.pair_limits_;
    for_each_in_window(titles, mine.full, kPairLevel, [&](std::uint32_t id, FormView other) {
      if (const auto characters = char_similarity_reaching(mine.full, other, limits)) {
        offer(id, *characters);
        if (*characters >= kFileNameSureness) scratch_.title_characters_[id] = *characters;
      }
    });
    for_each_in_window(cores, mine.core, kPairLevel, [&](std::uint32_t id, FormView other) {
      if (const auto characters = char_similarity_reaching(mine.core, other, limits)) {
        offer(id, *characters);
      }
    });
    return passing;
  }
  // After score_every_title: the scores of one title text.
  double scored_title(std::uint32_t id) const {
    return scratch_.title_line_[id] == line_ ? scratch_.title_scores_[id] : kBelow;
  }
  double scored_title_characters(std::uint32_t id) const {
    return scratch_.title_line_[id] == line_ ? scratch_.title_characters_[id] : kBelow;
  }

  // A line with an artist: the scores of one title text, computed when it
  // is first asked for.
  double title_score(std::uint32_t id) {
    score_title_once(id);
    return scratch_.title_scores_[id];
  }
  double title_characters(std::uint32_t id) {
    score_title_once(id);
    return scratch_.title_characters_[id];
  }

 private:
  template <class Visit>
  void for_each_sharing_a_word(const FormTable& table, const RequestForm& request, Visit visit) {
    const std::uint32_t pass = ++scratch_.word_pass_;
    for (const std::uint32_t word : request.view().words) {
      for (const std::uint32_t id : table.with_word(word)) {
        if (scratch_.seen_[id] == pass) continue;
        scratch_.seen_[id] = pass;
        visit(id);
      }
    }
  }

  // title_score is the best of four scores, so only those that reach the
  // pair level can make it reach it; the character score of the whole
  // titles is also the file name's character score.
  void score_title_once(std::uint32_t id) {
    if (scratch_.title_line_[id] == line_) return;
    scratch_.title_line_[id] = line_;
    const RequestTitle& mine = request_.title;
    const FormView full = catalog_.titles()[id];
    const FormView core = catalog_.title_cores()[id];
    const DistanceLimits& limits = scratch_.pair_limits_;
    double score = kBelow;
    double characters = kBelow;
    if (const auto value = char_similarity_reaching(mine.full, full, limits)) {
      score = *value;
      if (*value >= kFileNameSureness) characters = *value;
    }
    if (const auto value = char_similarity_reaching(mine.core, core, limits)) score = std::max(score, *value);
    for (const double dice : {dice_similarity(mine.full.view(), full), dice_similarity(mine.core.view(), core)}) {
      if (dice >= kPairLevel) score = std::max(score, dice);
    }
    scratch_.title_scores_[id] = score;
    scratch_.title_characters_[id] = characters;
  }

  const MatchCatalog& catalog_;
  const LineRequest& request_;
  FuzzyScratch& scratch_;
  const std::uint32_t line_;
};

LineRequest prepare_line_request(const MatchCatalog& catalog, const std::optional<std::string>& artist_form,
                                 std::string_view title, std::string_view normal_title) {
  // The artist form and the core are normal forms, as normalize_text
  // would make them.
  std::optional<RequestForm> artist;
  if (artist_form) artist.emplace(*artist_form, *artist_form, catalog.words());
  const std::string core = title_core(title);
  return {std::move(artist), RequestTitle{RequestForm(normal_title, normal_title, catalog.words()),
                                          RequestForm(core, core, catalog.words())}};
}

FuzzyScratch::FuzzyScratch(const MatchCatalog& catalog)
    : gate_limits_(kArtistGate),
      pair_limits_(kPairLevel),
      artist_similarity_(catalog.artists().size()),
      artist_characters_(catalog.artists().size()),
      artist_line_(catalog.artists().size(), 0),
      title_scores_(catalog.titles().size()),
      title_characters_(catalog.titles().size()),
      title_line_(catalog.titles().size(), 0),
      seen_(std::max(catalog.artists().size(), catalog.titles().size()), 0),
      best_(catalog.key_count()) {}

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

// The tracks that use any of the texts, each once, in catalog order: the
// order in which the search visits them.
template <class TracksOf>
void gather_tracks(const std::vector<std::uint32_t>& texts, TracksOf tracks_of, std::vector<std::uint32_t>& out) {
  out.clear();
  for (const std::uint32_t text : texts) {
    const std::span<const std::uint32_t> tracks = tracks_of(text);
    out.insert(out.end(), tracks.begin(), tracks.end());
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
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
      const FuzzyScratch& scratch;
      std::uint32_t line;
      bool passed(std::uint32_t id) const { return scratch.artist_line_[id] == line; }
      double similarity(std::uint32_t id) const { return passed(id) ? scratch.artist_similarity_[id] : kBelow; }
      double characters(std::uint32_t id) const { return passed(id) ? scratch.artist_characters_[id] : kBelow; }
    } artist{scratch, scratch.line_};
    struct {
      LineScores& scores;
      double of(std::uint32_t title) const { return scores.title_score(title); }
      double characters_of(std::uint32_t title) const { return scores.title_characters(title); }
    } title{scores};
    // Only the tracks of artists that passed the gate can be admitted.
    gather_tracks(scores.score_every_artist(), [&](std::uint32_t id) { return catalog.tracks_with_artist(id); },
                  tracks);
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
    gather_tracks(scores.score_every_title(), [&](std::uint32_t id) { return catalog.tracks_with_title(id); },
                  tracks);
    for (const std::uint32_t i : tracks) admit_track(texts[i], i, artist, title, best);
  }
  return drain_candidates(best);
}

}  // namespace vaskel::matching::detail

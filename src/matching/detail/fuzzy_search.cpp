#include "matching/detail/fuzzy_search.hpp"

#include <algorithm>
#include <cmath>

#include "matching/detail/similarity_formulas.hpp"
#include "matching/similarity.hpp"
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
      : catalog_(catalog), request_(request), scratch_(scratch) {}

  // artist_similarity and its character part against every artist text;
  // the artists that reach the gate.
  const std::vector<std::uint32_t>& score_every_artist() {
    const FormTable& artists = catalog_.artists();
    const RequestForm& mine = *request_.artist;
    std::vector<std::uint32_t>& passing = scratch_.passing_artists_;
    passing.clear();
    const std::uint32_t line = ++scratch_.line_;
    // The first score of an artist that reaches the gate.
    const auto pass = [&](std::uint32_t id) {
      if (scratch_.artist_line_[id] == line) return;
      scratch_.artist_line_[id] = line;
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

  // title_score and char_similarity against every title text.
  void score_every_title() {
    const FormTable& titles = catalog_.titles();
    const FormTable& cores = catalog_.title_cores();
    const RequestTitle& mine = *request_.title_forms;
    std::fill(scratch_.title_scores_.begin(), scratch_.title_scores_.end(), kBelow);
    std::fill(scratch_.title_characters_.begin(), scratch_.title_characters_.end(), kBelow);
    const auto offer = [&](std::uint32_t id, double score) {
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
  }

  // A line with an artist: the scores of one title text.
  double title_score(std::string_view title) {
    const auto [entry, inserted] = scratch_.line_title_scores_.try_emplace(title, 0.0);
    if (inserted) entry->second = matching::title_score(request_.title, title);
    return entry->second;
  }
  double title_characters(std::string_view title) {
    const auto [entry, inserted] = scratch_.line_title_characters_.try_emplace(title, 0.0);
    if (inserted) entry->second = char_similarity(request_.title, title);
    return entry->second;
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

  const MatchCatalog& catalog_;
  const LineRequest& request_;
  FuzzyScratch& scratch_;
};

LineRequest prepare_line_request(const MatchCatalog& catalog,
                                 const std::optional<std::string>& artist, std::string_view title) {
  std::optional<RequestForm> artist_form;
  if (artist) {
    const std::string form = normalize_artist(*artist);
    artist_form.emplace(normalize_text(form), form, catalog.words());
  }
  std::optional<RequestTitle> title_forms;
  if (!artist) {
    const std::string full = normalize_text(title);
    const std::string core = normalize_text(title_core(title));
    title_forms.emplace(RequestTitle{RequestForm(full, full, catalog.words()),
                                     RequestForm(core, core, catalog.words())});
  }
  return {std::move(artist_form), std::string(title), std::move(title_forms)};
}

FuzzyScratch::FuzzyScratch(const MatchCatalog& catalog)
    : gate_limits_(kArtistGate),
      pair_limits_(kPairLevel),
      artist_similarity_(catalog.artists().size()),
      artist_characters_(catalog.artists().size()),
      artist_line_(catalog.artists().size(), 0),
      title_scores_(catalog.titles().size()),
      title_characters_(catalog.titles().size()),
      seen_(std::max(catalog.artists().size(), catalog.titles().size()), 0) {}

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
    const double score = title.of_tags(i);
    if (admits(tag, score)) keep_best_candidate(best, track.key, {i, tag, score});
  }
  if (!has_pair) return;
  const double characters = artist.characters(track.pair_artist);
  if (characters >= kFileNameSureness) {
    const double title_characters = title.characters_of_pair(i);
    if (title_characters >= kFileNameSureness) {
      keep_best_candidate(best, track.key, {i, characters, title_characters});
      return;
    }
  }
  if (file >= kArtistGate) {
    const double score = title.of_pair(i);
    if (admits(file, score)) keep_best_candidate(best, track.key, {i, file, score});
  }
}

}  // namespace

std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch) {
  LineScores scores(catalog, request, scratch);
  BestCandidates& best = scratch.best_;
  best.clear();
  if (request.artist) {
    scratch.line_title_scores_.clear();
    scratch.line_title_characters_.clear();
    struct {
      FuzzyScratch& scratch;
      bool passed(std::uint32_t id) const { return scratch.artist_line_[id] == scratch.line_; }
      double similarity(std::uint32_t id) const { return passed(id) ? scratch.artist_similarity_[id] : kBelow; }
      double characters(std::uint32_t id) const { return passed(id) ? scratch.artist_characters_[id] : kBelow; }
    } artist{scratch};
    struct {
      const MatchCatalog& catalog;
      LineScores& scores;
      double of_tags(std::size_t i) const { return scores.title_score(catalog.tracks()[i].title); }
      double of_pair(std::size_t i) const { return scores.title_score(catalog.pair(i)->title); }
      double characters_of_pair(std::size_t i) const { return scores.title_characters(catalog.pair(i)->title); }
    } title{catalog, scores};
    // Only the tracks of artists that passed the gate need a visit; in
    // catalog order, as the search visits them.
    std::vector<std::uint32_t>& tracks = scratch.passing_tracks_;
    tracks.clear();
    for (const std::uint32_t passing : scores.score_every_artist()) {
      const std::span<const std::uint32_t> of_artist = catalog.tracks_with_artist(passing);
      tracks.insert(tracks.end(), of_artist.begin(), of_artist.end());
    }
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    for (const std::uint32_t i : tracks) admit_track(catalog.texts()[i], i, artist, title, best);
  } else {
    // Every artist scores 1.0 against a line without one, on both sides.
    scores.score_every_title();
    struct {
      double similarity(std::uint32_t) const { return 1.0; }
      double characters(std::uint32_t) const { return 1.0; }
    } artist;
    struct {
      const MatchCatalog& catalog;
      FuzzyScratch& scratch;
      double of_tags(std::size_t i) const { return scratch.title_scores_[catalog.texts()[i].tag_title]; }
      double of_pair(std::size_t i) const { return scratch.title_scores_[catalog.texts()[i].pair_title]; }
      double characters_of_pair(std::size_t i) const {
        return scratch.title_characters_[catalog.texts()[i].pair_title];
      }
    } title{catalog, scratch};
    const std::span<const TrackTexts> tracks = catalog.texts();
    for (std::size_t i = 0; i < tracks.size(); ++i) admit_track(tracks[i], i, artist, title, best);
  }
  return drain_candidates(best);
}

}  // namespace vaskel::matching::detail

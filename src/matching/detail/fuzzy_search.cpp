#include "matching/detail/fuzzy_search.hpp"

#include "matching/text_normalization.hpp"

namespace vaskel::matching::detail {

namespace {

constexpr double kArtistGate = 0.55;        // below it on both sides a track is skipped
constexpr double kPairLevel = 0.70;         // both scores at least this admit
constexpr double kStrongTitle = 0.90;       // admits with an artist of at least the gate
constexpr double kFileNameSureness = 0.92;  // a file name this close is taken as it is

bool admits(double artist, double title) {
  return (artist >= kPairLevel && title >= kPairLevel) || (artist >= kArtistGate && title >= kStrongTitle);
}

RequestForm request_form(const MatchCatalog& catalog, std::string_view normal_form,
                         std::string_view word_form) {
  return RequestForm(prepare_request_form(normal_form, word_form, catalog.words()));
}

template <class Memo, class Compute>
const auto& remembered(Memo& memo, std::uint32_t line, std::uint32_t id, Compute compute) {
  if (memo.line[id] != line) {
    memo.value[id] = compute();
    memo.line[id] = line;
  }
  return memo.value[id];
}

template <class Memo>
void size_memo(Memo& memo, std::size_t count) {
  memo.line.assign(count, 0);
  memo.value.resize(count);
}

}  // namespace

LineRequest prepare_line_request(const MatchCatalog& catalog,
                                 const std::optional<std::string>& artist, std::string_view title) {
  std::optional<RequestForm> artist_form;
  if (artist) {
    const std::string form = normalize_artist(*artist);
    artist_form = request_form(catalog, normalize_text(form), form);
  }
  const std::string full = normalize_text(title);
  const std::string core = normalize_text(title_core(title));
  return {std::move(artist_form), {request_form(catalog, full, full), request_form(catalog, core, core)}};
}

FuzzyScratch::FuzzyScratch(const MatchCatalog& catalog) {
  size_memo(artists_, catalog.artist_count());
  size_memo(title_scores_, catalog.title_count());
  size_memo(title_characters_, catalog.title_count());
}

std::vector<ScoredCandidate> fuzzy_candidates(const MatchCatalog& catalog, const LineRequest& request,
                                              FuzzyScratch& scratch) {
  const std::uint32_t line = ++scratch.line_;  // 0 marks "never computed"
  const auto artist_scores = [&](std::uint32_t id) -> const ArtistScores& {
    return remembered(scratch.artists_, line, id, [&] {
      return artist_scores_reaching(*request.artist, catalog.artist(id), kArtistGate);
    });
  };
  const auto title_score = [&](std::uint32_t id) -> const std::optional<double>& {
    return remembered(scratch.title_scores_, line, id, [&] {
      return title_score_reaching(request.title, catalog.title(id), kPairLevel);
    });
  };
  const auto title_characters = [&](std::uint32_t id) -> const std::optional<double>& {
    return remembered(scratch.title_characters_, line, id, [&] {
      return char_similarity_reaching(request.title.full, catalog.title(id).full, kFileNameSureness);
    });
  };
  const bool has_artist = request.artist.has_value();
  const ArtistScores sure{1.0, 1.0};  // the artist scores of a line without an artist
  const ArtistScores none;
  BestCandidates& best = scratch.best_;
  best.clear();
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const bool has_pair = catalog.pair_title(i) != kNoText;
    const ArtistScores& tag = has_artist ? artist_scores(catalog.tag_artist(i)) : sure;
    const ArtistScores& file = !has_pair ? none : has_artist ? artist_scores(catalog.pair_artist(i)) : sure;
    if (!tag.similarity && !file.similarity) continue;

    if (tag.similarity) {
      const std::optional<double>& title = title_score(catalog.tag_title(i));
      if (title && admits(*tag.similarity, *title)) {
        keep_best_candidate(best, catalog.key_id(i), {i, *tag.similarity, *title});
      }
    }
    if (!has_pair) continue;
    if (file.characters && *file.characters >= kFileNameSureness) {
      if (const std::optional<double>& characters = title_characters(catalog.pair_title(i))) {
        keep_best_candidate(best, catalog.key_id(i), {i, *file.characters, *characters});
        continue;
      }
    }
    if (file.similarity) {
      const std::optional<double>& title = title_score(catalog.pair_title(i));
      if (title && admits(*file.similarity, *title)) {
        keep_best_candidate(best, catalog.key_id(i), {i, *file.similarity, *title});
      }
    }
  }
  return drain_candidates(best);
}

}  // namespace vaskel::matching::detail

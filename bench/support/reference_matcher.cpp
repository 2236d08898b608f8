/*
 * Matches each non-blank line of a track list against the catalog by plain scanning and returns
 * one row per line. Two indexes of normalised texts answer exact look-ups; a line they cannot
 * answer is scored against the tracks' tags and the names read from their files. A first pass over
 * the lines sets each status and plans the certain tracks. A second pass shares out what is left
 * among the ambiguous lines, so it can start only when all rows exist. A locked selection that is
 * not among its line's candidates ends the whole run with an error.
 */
#include "support/reference_matcher.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "matching/detail/file_name_pair.hpp"
#include "matching/similarity.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::testing {

namespace {

using library::CatalogTrack;
using namespace matching;

// The title weighs more: title 0.90 and artist 0.70 give 0.54 + 0.28 = 0.82. This score picks
// between two candidates of one track, while the order of a row's candidates goes by title and
// then artist.
struct Candidate {
  CatalogTrack track;
  double artist = 0;
  double title = 0;
  double score() const { return 0.6 * title + 0.4 * artist; }
};

// Keeps one candidate per track key, since a track can qualify by its tags and again by its file
// name. The higher score wins, then the higher title; on a full tie the earlier one stays.
void keep_best(std::map<TrackKey, Candidate>& best, Candidate candidate) {
  const TrackKey key = candidate.track.key();
  const auto found = best.find(key);
  if (found == best.end()) {
    best.emplace(key, std::move(candidate));
    return;
  }
  const Candidate& stored = found->second;
  if (stored.score() > candidate.score()) return;
  if (stored.score() == candidate.score() && stored.title >= candidate.title) return;
  found->second = std::move(candidate);
}

bool admitted(double artist, double title) {
  return (artist >= 0.70 && title >= 0.70) || (artist >= 0.55 && title >= 0.90);
}

// `pairs` must run parallel to `tracks`. Without an artist the title alone decides. The result
// comes in key order, not by quality; the caller sorts it.
std::vector<Candidate> fuzzy_search(std::span<const CatalogTrack> tracks,
                                    const std::vector<std::optional<matching::detail::FileNamePair>>& pairs,
                                    const std::optional<std::string>& artist, const std::string& title) {
  std::map<TrackKey, Candidate> best;
  // Each score is a function of its two texts alone: one computed per
  // stored text serves every track that has it.
  using Cache = std::map<std::string, double, std::less<>>;
  // The key holds the stored text but not the requested one, so a cache must not outlive this
  // call: for another line it would return the wrong scores.
  const auto cached = [](Cache& cache, std::string_view stored, const auto& score) {
    const auto found = cache.find(stored);
    if (found != cache.end()) return found->second;
    const double similarity = score(stored);
    cache.emplace(std::string(stored), similarity);
    return similarity;
  };
  Cache artist_cache, title_cache;
  const auto cached_artist = [&](std::string_view stored) {
    return cached(artist_cache, stored, [&](std::string_view text) { return artist_similarity(*artist, text); });
  };
  const auto cached_title = [&](std::string_view stored) {
    return cached(title_cache, stored, [&](std::string_view text) { return title_score(title, text); });
  };
  const std::string normal_artist = artist ? normalize_artist(*artist) : std::string();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const CatalogTrack& track = tracks[i];
    const auto& pair = pairs[i];
    // `a` is the artist score from the tags, `f` the one from the file name. With no artist asked,
    // 1.0 passes both artist limits; 0.0 keeps a track without a pair from being admitted by file
    // name.
    double a = 1.0;
    double f = pair ? 1.0 : 0.0;
    if (artist) {
      a = cached_artist(track.artist);
      f = pair ? cached_artist(pair->artist) : 0.0;
    }
    // 0.55 is the lowest artist score that admitted() takes, so the title need not be scored. A
    // track dropped here does not reach the character comparison below either.
    if (a < 0.55 && f < 0.55) continue;
    const double t = cached_title(track.title);
    if (admitted(a, t)) keep_best(best, {track, a, t});
    if (!pair) continue;
    const double ca = artist ? char_similarity(normal_artist, normalize_artist(pair->artist)) : 1.0;
    const double ct = char_similarity(title, pair->title);
    // A file name nearly identical in both parts is kept with its character scores. If either part
    // falls short, say 0.95 and 0.91, the ordinary scores and admitted() decide instead.
    if (ca >= 0.92 && ct >= 0.92) {
      keep_best(best, {track, ca, ct});
    } else {
      const double ft = cached_title(pair->title);
      if (admitted(f, ft)) keep_best(best, {track, f, ft});
    }
  }
  std::vector<Candidate> drained;
  for (auto& [key, candidate] : best) drained.push_back(std::move(candidate));
  return drained;
}

// Preferences break ties between equal scores and never outweigh them: title 0.91 without stems
// comes before 0.90 with stems. Path, database and track id then make the order independent of the
// order of the input.
bool before(const Candidate& x, const Candidate& y, const MatchPreferences& preferences) {
  if (x.title != y.title) return x.title > y.title;
  if (x.artist != y.artist) return x.artist > y.artist;
  if (preferences.prefer_stems && x.track.stems != y.track.stems) return x.track.stems;
  if (preferences.prefer_most_cue_points && x.track.cue_point_count != y.track.cue_point_count) {
    return x.track.cue_point_count > y.track.cue_point_count;
  }
  if (x.track.path != y.track.path) return x.track.path < y.track.path;
  if (x.track.database_uuid != y.track.database_uuid) return x.track.database_uuid < y.track.database_uuid;
  return x.track.origin_track_id < y.track.origin_track_id;
}

// Accepts 1.0 and the one double just below it, so a score that lost its last bit to rounding
// still counts as full.
bool is_one(double value) { return std::abs(value - 1.0) < 2.220446049250313e-16; }

CandidateTrack public_candidate(const Candidate& candidate) {
  return make_candidate_track(candidate.track, candidate.artist, candidate.title, candidate.score());
}

bool has_candidate(const std::vector<CatalogTrack>& candidates, const TrackKey& key) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](const CatalogTrack& track) { return track.key() == key; });
}

}  // namespace

Result<std::vector<PreviewLine>> reference_match_track_list(std::span<const CatalogTrack> tracks,
                                                            std::string_view text,
                                                            const MatchPreferences& preferences,
                                                            std::span<const TrackSelection> locked_tracks,
                                                            const ProgressSink& sink) {
  sink(ProgressStage::Indexing, 0, 0);
  std::vector<std::optional<matching::detail::FileNamePair>> pairs;
  for (const CatalogTrack& track : tracks) pairs.push_back(matching::detail::file_name_pair(track));
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> artist_title_index;
  std::map<std::string, std::vector<std::size_t>> title_index;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // Tracks with the same normalised texts share one entry, their positions in catalog order, so
    // one look-up can give several hits.
    artist_title_index[{normalize_artist(tracks[i].artist), normalize_text(tracks[i].title)}].push_back(i);
    title_index[normalize_text(tracks[i].title)].push_back(i);
  }

  std::vector<std::string_view> physical;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    physical.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Counts by the same test that skips lines below, so the number of rows ends at `total`.
  const auto total = static_cast<std::uint64_t>(std::count_if(
      physical.begin(), physical.end(), [](std::string_view line) { return !trim_white_space(line).empty(); }));
  sink(ProgressStage::Matching, 0, total);

  std::vector<PreviewLine> rows;
  std::set<TrackKey> planned_keys;
  for (std::size_t index = 0; index < physical.size(); ++index) {
    const std::string requested(trim_white_space(physical[index]));
    if (requested.empty()) continue;
    sink(ProgressStage::Matching, rows.size(), total);
    const std::uint64_t line_number = index + 1;
    PreviewLine row;
    row.line_number = line_number;
    row.requested = requested;
    const ArtistTitle split = split_artist_title(requested);
    row.requested_artist = split.artist;
    row.requested_title = split.title;
    const std::string norm_title = normalize_text(split.title);

    std::vector<Candidate> candidates;
    std::size_t exact_hits = 0;
    // A title that normalises to nothing is not searched at all; its row has no candidates and
    // becomes Invalid.
    if (!norm_title.empty()) {
      const std::vector<std::size_t>* hits = nullptr;
      if (split.artist) {
        const auto found = artist_title_index.find({normalize_artist(*split.artist), norm_title});
        if (found != artist_title_index.end()) hits = &found->second;
      } else {
        const auto found = title_index.find(norm_title);
        if (found != title_index.end()) hits = &found->second;
      }
      if (hits) {
        // Exact hits bypass keep_best, so catalog entries with the same key all stay. On a full
        // tie the stable sort below leaves them in catalog order.
        for (const std::size_t i : *hits) candidates.push_back({tracks[i], 1.0, 1.0});
      }
      exact_hits = candidates.size();
      if (exact_hits == 0) candidates = fuzzy_search(tracks, pairs, split.artist, split.title);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& x, const Candidate& y) { return before(x, y, preferences); });

    bool locked = false;
    for (const TrackSelection& lock : locked_tracks) {
      // A lock is checked against this line's candidates before any track is reserved, so a track
      // that another line plans still counts as present here.
      if (lock.line_number != line_number) continue;
      locked = true;
      const bool present = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return c.track.key() == TrackKey{lock.database_uuid, lock.origin_track_id};
      });
      if (!present) {
        return fail(fill_in("Locked selection on line {} is no longer available. Review the import again.",
                            line_number));
      }
    }
    // A locked line or one without an artist is never planned, even on an exact hit. Several exact
    // hits do not prevent planning: the first in order is taken.
    const bool planned = !locked && split.artist && !candidates.empty() && is_one(candidates[0].artist) &&
                         is_one(candidates[0].title);

    if (norm_title.empty()) {
      row.status = LineStatus::Invalid;
    } else if (candidates.empty()) {
      row.status = LineStatus::NotFound;
    } else if (planned) {
      row.status = LineStatus::Matched;
    } else {
      row.status = LineStatus::Ambiguous;
    }
    // The first line to plan a track keeps it. A later one becomes Duplicate: it still shows its
    // matched_track but gets no planned_track.
    if (row.status == LineStatus::Matched) {
      if (planned_keys.contains(candidates[0].track.key())) {
        row.status = LineStatus::Duplicate;
      } else {
        planned_keys.insert(candidates[0].track.key());
      }
    }
    if (row.status == LineStatus::Ambiguous) {
      // One exact hit is enough for MultipleExact, as when a title without an artist finds a
      // single track.
      row.ambiguity_kind = exact_hits > 0 ? AmbiguityKind::MultipleExact : AmbiguityKind::Similar;
    }
    switch (row.status) {
      case LineStatus::Invalid: row.reason = kReasonInvalid; break;
      case LineStatus::NotFound: row.reason = kReasonNotFound; break;
      case LineStatus::Matched: row.reason = kReasonMatched; break;
      case LineStatus::Ambiguous: row.reason = kReasonAmbiguous; break;
      case LineStatus::Duplicate: row.reason = kReasonAlreadyPlanned; break;
    }
    if (planned) row.matched_track = public_candidate(candidates[0]);
    for (const Candidate& candidate : candidates) {
      row.candidate_tracks.push_back(public_candidate(candidate));
      row.candidate_catalog_tracks.push_back(candidate.track);
    }
    if (row.status == LineStatus::Matched) row.planned_track = candidates[0].track;
    rows.push_back(std::move(row));
  }

  // Planned tracks of all rows are reserved first, so a matched line takes its track even from an
  // ambiguous line above it.
  std::set<TrackKey> reserved;
  for (const PreviewLine& row : rows) {
    if (row.planned_track) reserved.insert(row.planned_track->key());
  }
  for (PreviewLine& row : rows) {
    if (row.status != LineStatus::Ambiguous) continue;
    std::vector<CatalogTrack> remaining;
    for (const CatalogTrack& track : row.candidate_catalog_tracks) {
      if (reserved.contains(track.key())) {
        row.taken_catalog_tracks.push_back(track);
      } else {
        remaining.push_back(track);
      }
    }
    // Both candidate lists must lose the same tracks, as they describe the same choices.
    row.candidate_catalog_tracks = remaining;
    std::erase_if(row.candidate_tracks,
                  [&](const CandidateTrack& candidate) { return !has_candidate(remaining, candidate.key()); });
    std::optional<TrackKey> chosen;
    const auto lock = std::find_if(locked_tracks.begin(), locked_tracks.end(),
                                   [&](const TrackSelection& s) { return s.line_number == row.line_number; });
    // The lock goes first if its track is still free. Otherwise the front of `remaining` is taken,
    // the best one left, since filtering kept the sorted order.
    if (lock != locked_tracks.end() && has_candidate(remaining, {lock->database_uuid, lock->origin_track_id})) {
      chosen = TrackKey{lock->database_uuid, lock->origin_track_id};
    } else if (!remaining.empty()) {
      chosen = remaining.front().key();
    }
    if (chosen) {
      reserved.insert(*chosen);
    } else {
      row.status = LineStatus::Duplicate;
      row.ambiguity_kind.reset();
      row.reason = kReasonAllCandidatesTaken;
    }
  }
  sink(ProgressStage::Matching, rows.size(), total);
  return rows;
}

}  // namespace vaskel::testing

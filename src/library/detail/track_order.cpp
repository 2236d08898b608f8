/*
 * Sorts track numbers in three steps: artist_ranks() turns each artist into an integer,
 * catalog_order() counts the tracks into one slice per rank, and OrderedWork has the slices sorted
 * by the remaining keys. The runs write to one shared `order` without a lock, which works because
 * no two of them cover the same slice.
 */
#include "library/detail/track_order.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "common/ordered_work.hpp"
#include "common/worker_threads.hpp"
#include "library/text_numbers.hpp"

namespace vaskel::library::detail {

namespace {

constexpr std::uint32_t kNullRank = 0;
// Artists are sorted in runs of about this many tracks, on several threads.
constexpr std::size_t kTracksPerRun = 4096;

// Each track's artist rank: 0 for NULL, then 1, 2, ... in the artists'
// order, artists that the collation calls equal sharing one.
std::vector<std::uint32_t> artist_ranks(std::span<const CatalogTrack> tracks, std::span<const NullKeys> null_keys,
                                        Collation collation, std::uint32_t& rank_count) {
  TextNumbers artists;
  std::vector<std::uint32_t> group(tracks.size(), kNullRank);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // Group 0 is kept for NULL, so the artist numbered 0 goes into group 1. An empty artist that
    // is not NULL is numbered like other texts.
    if (!artist_is_null(null_keys[i])) group[i] = artists.add(tracks[i].artist).first + 1;
  }
  std::vector<std::uint32_t> sorted(artists.size());
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
    return compare_texts(artists.text(a), artists.text(b), collation) < 0;
  });
  std::vector<std::uint32_t> rank_of_group(artists.size() + 1, kNullRank);
  std::uint32_t rank = kNullRank;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Texts that differ may still be equal here: if the collation ignores case, "a", "A" and "b"
    // get ranks 1, 1 and 2.
    if (i == 0 || compare_texts(artists.text(sorted[i - 1]), artists.text(sorted[i]), collation) != 0) ++rank;
    rank_of_group[sorted[i] + 1] = rank;
  }
  rank_count = rank + 1;
  for (std::uint32_t& g : group) g = rank_of_group[g];
  return group;
}

}  // namespace

std::vector<std::uint32_t> catalog_order(std::span<const CatalogTrack> tracks, std::span<const NullKeys> null_keys,
                                         const OrderCollations& collations) {
  std::uint32_t ranks = 0;
  const std::vector<std::uint32_t> rank = artist_ranks(tracks, null_keys, collations[0], ranks);
  // Counted into place by artist, each artist's tracks in their numbers'
  // order.
  std::vector<std::uint32_t> begin(ranks + 1, 0);
  // Counting one place further on makes the sums below give slice r as begin[r] up to begin[r +
  // 1]. Ranks {1, 0, 1} give begin {0, 1, 3} and order {1, 0, 2}.
  for (const std::uint32_t r : rank) ++begin[r + 1];
  std::partial_sum(begin.begin(), begin.end(), begin.begin());
  std::vector<std::uint32_t> order(tracks.size());
  std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
  for (std::uint32_t i = 0; i < tracks.size(); ++i) order[next[rank[i]]++] = i;
  const auto sort_artists = [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t r = first; r < end; ++r) {
      std::stable_sort(order.begin() + begin[r], order.begin() + begin[r + 1], [&](std::uint32_t a, std::uint32_t b) {
        return track_sorts_after_artist(tracks[a], null_keys[a], tracks[b], null_keys[b], collations);
      });
    }
  };
  // Runs of whole artists, each sorted by whichever thread takes it.
  struct Run {
    std::uint32_t first = 0, end = 0;
  };
  std::uint32_t next_rank = 0;
  OrderedWork<Run> runs(helper_threads(), 2 * usable_cores(),
                        {.begin =
                             [&](std::size_t, Run& run) {
                               run.first = next_rank;
                               // The size is tested before an artist is added, so none is split
                               // and a run may exceed the limit: artists with 3000, 2000 and 10
                               // tracks make runs of 5000 and 10.
                               while (next_rank < ranks && begin[next_rank] - begin[run.first] < kTracksPerRun) {
                                 ++next_rank;
                               }
                               run.end = next_rank;
                               return run.first < run.end;
                             },
                         .work = [&](Run& run, std::size_t) { sort_artists(run.first, run.end); }});
  // The sorted slices already lie in `order`, so what take() returns is not used.
  while (runs.take() != nullptr) {
  }
  return order;
}

}  // namespace vaskel::library::detail

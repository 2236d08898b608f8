// The product's matcher against the plain reference matcher on seeded random
// catalogs and track lists: the serialised rows, the internal fields and the
// progress reports must be identical, on one thread and on several.
#include <gtest/gtest.h>

#include <random>

#include "support/match_corpus.hpp"
#include "support/matching/matcher_runs.hpp"

namespace vaskel::matching {
namespace {

using testing::MatcherRun;

constexpr std::uint64_t kSeedsPerCase = 6;
// The matcher's levels: the artist gate, the pair level, the strong title
// and the file name's sureness.
constexpr double kThresholds[] = {0.55, 0.70, 0.90, 0.92};

// Locks as the page would send them after a first preview: some candidates
// of ambiguous rows, now and then one that names no candidate of its line.
std::vector<TrackSelection> locks_from(const std::vector<PreviewLine>& rows, std::mt19937_64& random) {
  std::vector<TrackSelection> locks;
  for (const PreviewLine& row : rows) {
    if (row.candidate_tracks.empty() || random() % 3 != 0) continue;
    const CandidateTrack& picked = row.candidate_tracks[random() % row.candidate_tracks.size()];
    locks.push_back({row.line_number, picked.database_uuid, picked.origin_track_id});
  }
  std::shuffle(locks.begin(), locks.end(), random);
  if (!rows.empty() && random() % 4 == 0) locks.push_back({rows[random() % rows.size()].line_number, "db-9", 1});
  if (random() % 4 == 0) locks.push_back({999999, "db-0", 1});  // names no line: ignored
  return locks;
}

struct Compared {
  std::size_t rows = 0;
  std::size_t unsure = 0;  // ambiguous or not found
  std::size_t near_thresholds = 0;  // candidates with a similarity just at or above one of the levels
};

bool is_near_a_threshold(double similarity) {
  return std::any_of(std::begin(kThresholds), std::end(kThresholds),
                     [&](double threshold) { return similarity >= threshold && similarity < threshold + 0.05; });
}

// The catalogs of most cases: as many artists as a fifth of the tracks.
testing::CatalogShape varied_shape(std::mt19937_64& random) {
  testing::CatalogShape shape;
  shape.tracks = 40 + random() % 160;
  shape.artists = 5 + random() % 40;
  shape.title_words = 5 + random() % 30;
  shape.artist_words = 5 + random() % 25;
  return shape;
}

// An electronic-music collection: few artists of about 115 tracks each,
// titles of a few dozen shared words, every file in one folder.
testing::CatalogShape collection_shape(std::mt19937_64& random) {
  testing::CatalogShape shape;
  shape.artists = 2 + random() % 2;
  shape.tracks = shape.artists * 115;
  shape.artist_words = 4 + random() % 6;
  shape.collection = true;
  return shape;
}

// Lines at the levels' edges, lines with words added, dropped or changed,
// lines without an artist, beside the other kinds.
testing::LineMix edge_lines() {
  return {.exact = 0.1, .fuzzy_with_artist = 0.1, .without_artist = 0.1, .free_form = 0.05, .blank = 0.02,
          .mixed_forms = 0.1, .threshold_edges = 0.4, .word_edges = 0.2};
}

// Few artists of many tracks each, as a collection of a few favourites.
testing::CatalogShape few_artists_shape(std::mt19937_64& random) {
  testing::CatalogShape shape;
  shape.tracks = 300 + random() % 300;
  shape.artists = 2 + random() % 5;
  shape.title_words = 20 + random() % 40;
  shape.artist_words = 3 + random() % 5;
  return shape;
}

using ShapeOf = testing::CatalogShape (*)(std::mt19937_64&);

// One seed's catalog and list, unlocked and locked, on one thread and on
// several, and as a preview makes it, without the writer's tracks.
Compared compare_on_seed(std::uint64_t seed, const testing::LineMix& mix, ShapeOf shape_of = varied_shape,
                         std::size_t most_lines = 70) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  const testing::CatalogShape shape = shape_of(random);
  const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(seed, shape);
  const std::string text = testing::generate_track_list(seed, catalog, 10 + random() % (most_lines - 9), mix);
  const MatchPreferences preferences{random() % 2 == 0, random() % 2 == 0};

  const MatcherRun unlocked = testing::run_matcher(0, catalog, text, preferences);
  EXPECT_TRUE(unlocked.rows.ok());
  if (!unlocked.rows.ok()) return {};
  testing::expect_same_runs(unlocked, testing::run_matcher(1, catalog, text, preferences));
  const std::vector<TrackSelection> locks = locks_from(*unlocked.rows, random);
  const MatcherRun locked = testing::run_matcher(0, catalog, text, preferences, locks);
  // On several threads as a preview makes it, without the writer's tracks.
  for (const matching::WriterTracks tracks : {matching::WriterTracks::Kept, matching::WriterTracks::Left}) {
    const std::size_t workers = tracks == matching::WriterTracks::Kept ? 1 : 3;
    SCOPED_TRACE("workers " + std::to_string(workers));
    testing::expect_same_runs(locked, testing::run_matcher(workers, catalog, text, preferences, locks, tracks), tracks);
  }
  Compared compared{unlocked.rows->size(), 0, 0};
  for (const PreviewLine& row : *unlocked.rows) {
    compared.unsure += row.status == LineStatus::Ambiguous || row.status == LineStatus::NotFound;
    for (const CandidateTrack& candidate : row.candidate_tracks) {
      compared.near_thresholds +=
          is_near_a_threshold(candidate.artist_similarity) || is_near_a_threshold(candidate.title_similarity);
    }
  }
  return compared;
}

class MatcherDifferential : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(MatcherDifferential, GivesTheReferenceRowsAndReports) {
  std::size_t compared_rows = 0;
  for (std::uint64_t seed = GetParam() * kSeedsPerCase; seed < (GetParam() + 1) * kSeedsPerCase; ++seed) {
    // Every third list has an artist on every line, which prepares the
    // catalog's titles differently.
    testing::LineMix mix;
    if (seed % 3 == 0) mix.without_artist = mix.free_form = 0;
    compared_rows += compare_on_seed(seed, mix).rows;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(compared_rows, 0u);
}

// Lists whose lines mostly end ambiguous or find nothing: accents, feat.,
// version suffixes, typos, swapped sides, junk. These reach the scoring of
// many candidates, where the fast paths differ most from the plain rules.
TEST_P(MatcherDifferential, GivesTheReferenceRowsForMostlyUnsureLines) {
  Compared compared;
  for (std::uint64_t seed = 1000 + GetParam() * kSeedsPerCase; seed < 1000 + (GetParam() + 1) * kSeedsPerCase;
       ++seed) {
    const Compared one = compare_on_seed(seed, testing::mostly_unsure_lines());
    compared.rows += one.rows;
    compared.unsure += one.unsure;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(compared.unsure * 2, compared.rows) << compared.unsure << " of " << compared.rows;
}

// Few artists with many tracks each: many lines meet the same artist's
// tracks, typical lists and mostly unsure ones alike.
TEST_P(MatcherDifferential, GivesTheReferenceRowsOnFewArtistsOfManyTracks) {
  Compared compared;
  for (std::uint64_t seed = 2000 + GetParam() * 2; seed < 2000 + (GetParam() + 1) * 2; ++seed) {
    const testing::LineMix mix = seed % 2 == 0 ? testing::LineMix{} : testing::mostly_unsure_lines();
    const Compared one = compare_on_seed(seed, mix, few_artists_shape);
    compared.rows += one.rows;
    compared.unsure += one.unsure;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(compared.rows, 0u);
}

// A collection whose titles share most of their words, with lines at the
// edges of the artist gate, the pair level, the strong title and the file
// name's sureness, and lines whose words differ by one: where the bounds
// that rule texts out come closest to the texts that count.
TEST_P(MatcherDifferential, GivesTheReferenceRowsOnACollectionOfSharedWordsAtTheLevelsEdges) {
  Compared compared;
  for (std::uint64_t seed = 4000 + GetParam() * 2; seed < 4000 + (GetParam() + 1) * 2; ++seed) {
    const Compared one = compare_on_seed(seed, edge_lines(), collection_shape, 40);
    compared.rows += one.rows;
    compared.near_thresholds += one.near_thresholds;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(compared.near_thresholds, 0u);
}

// Long lines of many words and two or three artists, among lines at the
// levels' edges: every catalog form shares a word with them.
TEST(MatcherDifferentialLongLines, GivesTheReferenceRowsOnACollection) {
  for (std::uint64_t seed = 5000; seed < 5003; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(seed, collection_shape(random));
    const std::string text =
        testing::generate_long_lines(seed, catalog, 2500) + testing::generate_track_list(seed, catalog, 15, edge_lines());
    const MatcherRun expected = testing::run_matcher(0, catalog, text);
    ASSERT_TRUE(expected.rows.ok());
    testing::expect_same_runs(expected, testing::run_matcher(2, catalog, text));
    const std::vector<TrackSelection> locks = locks_from(*expected.rows, random);
    const MatcherRun locked = testing::run_matcher(0, catalog, text, {true, true}, locks);
    testing::expect_same_runs(locked, testing::run_matcher(2, catalog, text, {true, true}, locks));
  }
}

// One worker's scratch through lists long enough that its marks and
// entries are reused hundreds of times over.
TEST(MatcherDifferentialLongLists, OneWorkersScratchServesEveryLine) {
  for (std::uint64_t seed = 3000; seed < 3002; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(seed, varied_shape(random));
    const std::string text = testing::generate_track_list(seed, catalog, 700, testing::mostly_unsure_lines());
    const MatcherRun expected = testing::run_matcher(0, catalog, text);
    ASSERT_TRUE(expected.rows.ok());
    testing::expect_same_runs(expected, testing::run_matcher(1, catalog, text));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MatcherDifferential, ::testing::Range<std::uint64_t>(0, 8));

}  // namespace
}  // namespace vaskel::matching

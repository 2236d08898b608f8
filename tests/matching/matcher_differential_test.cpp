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
};

// The catalogs of most cases: as many artists as a fifth of the tracks.
testing::CatalogShape varied_shape(std::mt19937_64& random) {
  testing::CatalogShape shape;
  shape.tracks = 40 + random() % 160;
  shape.artists = 5 + random() % 40;
  shape.title_words = 5 + random() % 30;
  shape.artist_words = 5 + random() % 25;
  return shape;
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
// several.
Compared compare_on_seed(std::uint64_t seed, const testing::LineMix& mix, ShapeOf shape_of = varied_shape) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  const testing::CatalogShape shape = shape_of(random);
  const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(seed, shape);
  const std::string text = testing::generate_track_list(seed, catalog, 10 + random() % 60, mix);
  const MatchPreferences preferences{random() % 2 == 0, random() % 2 == 0};

  const MatcherRun unlocked = testing::run_matcher(0, catalog, text, preferences);
  EXPECT_TRUE(unlocked.rows.ok());
  if (!unlocked.rows.ok()) return {};
  testing::expect_same_runs(unlocked, testing::run_matcher(1, catalog, text, preferences));
  const std::vector<TrackSelection> locks = locks_from(*unlocked.rows, random);
  const MatcherRun locked = testing::run_matcher(0, catalog, text, preferences, locks);
  for (const std::size_t workers : {1u, 3u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    testing::expect_same_runs(locked, testing::run_matcher(workers, catalog, text, preferences, locks));
  }
  Compared compared{unlocked.rows->size(), 0};
  for (const PreviewLine& row : *unlocked.rows) {
    compared.unsure += row.status == LineStatus::Ambiguous || row.status == LineStatus::NotFound;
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

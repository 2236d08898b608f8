/*
 * Runs the matcher over small hand-made catalogs and pasted track lists and pins down what the
 * preview rows report. Tests build tracks with track(), pass them with the text, preferences and
 * locks through match(), and read the result as rows or as progress reports. Because match() first
 * holds the product against the reference matcher, a literal expectation here binds both. Rows of
 * one list are not independent: plans and reservations take tracks away from other lines, so
 * several tests depend on the order of their input lines.
 */
#include "matching/matcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.hpp"
#include "support/kept_track.hpp"
#include "support/matching/matcher_runs.hpp"

namespace vaskel::matching {
namespace {

using library::CatalogTrack;
using testing::MatcherRun;
using testing::ProgressReport;

// Builds one track of database "db". Without a path it gets one from its id, so id 2 becomes
// "Music/2.mp3"; tests that depend on the tie-break by path pass their own. Where the filename
// stays empty, the matcher takes the file name from the path.
CatalogTrack track(std::int64_t id, std::string artist, std::string title, std::string path = "",
                   std::string filename = "") {
  CatalogTrack t;
  t.database_uuid = "db";
  t.origin_track_id = id;
  const std::string stored_path = path.empty() ? "Music/" + std::to_string(id) + ".mp3" : path;
  t.artist = artist;
  t.title = title;
  t.path = stored_path;
  t.filename = filename;
  return testing::kept_track(t);
}

// The product's matcher on one and on four threads, each checked against the
// reference matcher; the product's run.
MatcherRun match(const std::vector<CatalogTrack>& tracks, std::string_view text,
                 const MatchPreferences& preferences = {},
                 const std::vector<TrackSelection>& locks = {}) {
  // Worker count 0 selects the reference matcher. It runs once and is the expected side for both
  // product runs below.
  const MatcherRun expected = testing::run_matcher(0, tracks, text, preferences, locks);
  for (const std::size_t workers : {4u, 1u}) {
    SCOPED_TRACE(workers);
    testing::expect_same_runs(expected, testing::run_matcher(workers, tracks, text, preferences, locks));
  }
  // A further product run, so one call of match() makes four runs: 0, 4, 1 and 4 workers. The
  // tests look at this last one.
  return testing::run_matcher(4, tracks, text, preferences, locks);
}

// Unwraps the rows of a run. A failed run is reported with its message and gives an empty vector,
// so the ASSERT on the row count in the calling test stops it before it indexes a row. EXPECT is
// used because a gtest ASSERT cannot return from a function with a result.
std::vector<PreviewLine> rows_of(const MatcherRun& run) {
  EXPECT_TRUE(run.rows.ok()) << run.rows.error().message;
  return run.rows.ok() ? *run.rows : std::vector<PreviewLine>{};
}

// Keeps the row's own order, so a comparison with a list of ids checks the ranking as well as the
// membership.
std::vector<std::int64_t> candidate_ids(const PreviewLine& row) {
  std::vector<std::int64_t> ids;
  for (const CandidateTrack& candidate : row.candidate_tracks) ids.push_back(candidate.origin_track_id);
  return ids;
}

constexpr auto kIndexing = ProgressStage::Indexing;
constexpr auto kMatching = ProgressStage::Matching;

TEST(Matcher, NumbersRowsByPhysicalLineAndReportsEveryLine) {
  const MatcherRun run = match({track(1, "A", "Song")}, "A - Song\n\nB - Other");
  const std::vector<PreviewLine> rows = rows_of(run);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].line_number, 1u);
  EXPECT_EQ(rows[1].line_number, 3u);
  // The total is the number of rows, 2, not of physical lines, 3. Matching reports 0 twice, once
  // at its start and once more before a row is done, and then the count after each row.
  EXPECT_EQ(run.reports, (std::vector<ProgressReport>{
                             {kIndexing, 0, 0}, {kMatching, 0, 2}, {kMatching, 0, 2}, {kMatching, 1, 2},
                             {kMatching, 2, 2}}));
}

TEST(Matcher, EmptyInputsGiveNoRowsOrNotFoundRows) {
  const MatcherRun empty = match({track(1, "A", "Song")}, "");
  EXPECT_TRUE(rows_of(empty).empty());
  // Even with no row to match, the indexing report and both opening matching reports are made,
  // with a total of 0.
  EXPECT_EQ(empty.reports,
            (std::vector<ProgressReport>{{kIndexing, 0, 0}, {kMatching, 0, 0}, {kMatching, 0, 0}}));
  const std::vector<PreviewLine> rows = rows_of(match({}, "A - Song\r\n???\r\n - \r\nSong"));
  ASSERT_EQ(rows.size(), 4u);
  const LineStatus expected[] = {LineStatus::NotFound, LineStatus::Invalid, LineStatus::Invalid,
                                 LineStatus::NotFound};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].status, expected[i]);
    EXPECT_EQ(rows[i].reason, expected[i] == LineStatus::Invalid ? kReasonInvalid : kReasonNotFound);
    EXPECT_EQ(rows[i].ambiguity_kind, std::nullopt);
    EXPECT_EQ(rows[i].matched_track, std::nullopt);
    EXPECT_TRUE(rows[i].candidate_tracks.empty());
  }
  EXPECT_EQ(rows[2].requested, "-");  // trimmed before splitting: no separator left
  EXPECT_EQ(rows[3].requested_artist, std::nullopt);
}

TEST(Matcher, PlansTheFirstOfEqualExactHitsInPreferenceOrder) {
  // Case, punctuation and accents are folded away, so tracks 1 to 3 are all exact hits for "Artist
  // - Song". Track 4 has the first path of all, "0.mp3", but another artist, and must stay out.
  std::vector<CatalogTrack> tracks = {track(1, "Artist", "Song", "c.mp3"), track(2, "ARTIST", "song!", "a.mp3"),
                                      track(3, "Ártist", "Song", "b.mp3"), track(4, "Other", "Song", "0.mp3")};
  // The attributes are set so that the rules disagree: track 1 has 8 cue points and no stems,
  // track 2 has stems and 0 cue points, track 3 has stems and 1 cue point. By path alone the order
  // would be 2, 3, 1.
  tracks[2].stems = true;
  tracks[0].cue_point_count = 8;
  tracks[2].cue_point_count = 1;
  tracks[1].stems = true;
  tracks[1].cue_point_count = 0;
  const struct {
    // The first flag prefers stems, the second more cue points. With both set, tracks 3 and 2 go
    // before track 1 for their stems, then 1 cue point beats 0, and the 8 of track 1 no longer
    // count.
    MatchPreferences preferences;
    std::vector<std::int64_t> order;
  } cases[] = {
      {{false, false}, {2, 3, 1}},  // by path
      {{true, false}, {2, 3, 1}},   // stems first, then path
      {{false, true}, {1, 3, 2}},   // most cue points first
      {{true, true}, {3, 2, 1}},    // stems decide before cue points
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.order));
    const std::vector<PreviewLine> rows = rows_of(match(tracks, "Artist - Song", c.preferences));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, LineStatus::Matched);
    EXPECT_EQ(rows[0].ambiguity_kind, std::nullopt);
    EXPECT_EQ(rows[0].reason, kReasonMatched);
    EXPECT_EQ(candidate_ids(rows[0]), c.order);
    // Both optionals are dereferenced below, so the test has to stop here if one is empty. The
    // planned track is the head of the candidate list, whichever preference put it there.
    ASSERT_TRUE(rows[0].matched_track && rows[0].planned_track);
    EXPECT_EQ(rows[0].matched_track->origin_track_id, c.order[0]);
    EXPECT_EQ(rows[0].planned_track->origin_track_id, c.order[0]);
  }
}

TEST(Matcher, FuzzySearchMatchesEqualTitleCores) {
  const std::vector<PreviewLine> rows =
      rows_of(match({track(1, "Artist", "Song - Radio Edit"), track(2, "Artist", "Songs")}, "Artist - Song"));
  ASSERT_EQ(rows.size(), 1u);
  // "Song - Radio Edit" has the core "Song" and so counts as a full hit; the weaker second
  // candidate does not make the line ambiguous.
  EXPECT_EQ(rows[0].status, LineStatus::Matched);
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1, 2}));
  // "Songs" is one edit away from "Song", taken over the longer length of 5, which gives 0.8.
  EXPECT_EQ(rows[0].candidate_tracks[1].title_similarity, 1.0 - 1.0 / 5.0);
  // The title weighs 0.6 and the artist 0.4, here 0.6 x 0.8 + 0.4 x 1.0 = 0.88. The expectation
  // repeats the arithmetic because EXPECT_EQ allows no rounding difference.
  EXPECT_EQ(rows[0].candidate_tracks[1].selection_score, 0.6 * (1.0 - 1.0 / 5.0) + 0.4 * 1.0);
}

// Forms whose code points all fit in a byte (including those from 128 to
// 255) and forms with wider ones, side by side in one catalog, score as
// the reference scores them, both as catalog texts and against each other.
TEST(Matcher, FuzzySearchScoresFormsOfEveryCodePointWidth) {
  const std::vector<CatalogTrack> tracks = {
      track(1, "Artist", "S\u00F8ng"), track(2, "Artist", "\u041F\u0435\u0441\u043D\u044F"),
      track(3, "Other", "\u65E5\u672C\u306E\u6B4C"), track(4, "\u00C6sir", "Sang")};
  const std::vector<PreviewLine> rows = rows_of(match(tracks,
                                                      "Artist - S\u00F8ngs\n"
                                                      "Artist - \u041F\u0435\u0441\u043D\u0438\n"
                                                      "\u65E5\u672C\u306E\u6B4C\u3060\n"
                                                      "\u00E6sirs - Sang"));
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::vector<std::int64_t>> expected = {{1}, {2}, {3}, {4}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // One edit keeps each line short of a full hit, so it has a single candidate and is still not
    // matched.
    EXPECT_EQ(rows[i].status, LineStatus::Ambiguous);
    EXPECT_EQ(candidate_ids(rows[i]), expected[i]);
  }
  EXPECT_EQ(rows[0].candidate_tracks[0].title_similarity, 1.0 - 1.0 / 5.0);
  EXPECT_EQ(rows[1].candidate_tracks[0].title_similarity, 1.0 - 1.0 / 5.0);
  EXPECT_EQ(rows[2].candidate_tracks[0].title_similarity, 1.0 - 1.0 / 5.0);
  // Here the artist carries the edit. The upper and lower case forms of the first letter are
  // folded together, and the letter counts as one, or the share would not be a fifth.
  EXPECT_EQ(rows[3].candidate_tracks[0].artist_similarity, 1.0 - 1.0 / 5.0);
}

// A title holding a long run of marks of alternating combining classes
// (above, below) is matched by its letters alone, exactly and fuzzily.
TEST(Matcher, LongRunsOfCombiningMarksAreDroppedFromTheLine) {
  std::string marks;
  // U+0301 has combining class 230 and U+0316 has 220, so canonical ordering wants all of the
  // second kind first. With 100000 of each in turn, sorting by swapping neighbours would take
  // about five billion swaps.
  for (std::size_t i = 0; i < 200000; ++i) marks += i % 2 == 0 ? "\u0301" : "\u0316";
  const std::vector<CatalogTrack> tracks = {track(1, "Artist", "Song"), track(2, "Other", "Sing"),
                                            track(3, "Third", "Ballad")};
  const std::vector<PreviewLine> rows = rows_of(
      match(tracks, "Artist - S" + marks + "ong\nOther - S" + marks + "ings\nB" + marks + "allads"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].status, LineStatus::Matched);
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1}));
  // Without its marks the second line is "Other - Sings", one letter from track 2, and the third
  // is "Ballads", one letter from track 3. The first becomes exactly "Artist - Song".
  EXPECT_EQ(rows[1].status, LineStatus::Ambiguous);
  EXPECT_EQ(candidate_ids(rows[1]), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(rows[2].status, LineStatus::Ambiguous);
  EXPECT_EQ(candidate_ids(rows[2]), (std::vector<std::int64_t>{3}));
}

TEST(Matcher, LinesWithoutArtistAreNeverPlanned) {
  // Track 2 differs from track 1 by one letter, so it is close enough for a fuzzy hit on "Song"
  // and shows whether an exact hit lets such neighbours in.
  const std::vector<CatalogTrack> tracks = {track(1, "A", "Song"), track(2, "B", "Songs"),
                                            track(3, "Artist", "Other")};
  const std::vector<PreviewLine> rows = rows_of(match(tracks, "Song\nSongz\nArtist -\nOthers"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].status, LineStatus::Ambiguous);
  // The kind is MultipleExact even with a single candidate: without an artist, an exact title does
  // not decide which track is meant.
  EXPECT_EQ(rows[0].ambiguity_kind, AmbiguityKind::MultipleExact);
  EXPECT_EQ(rows[0].reason, kReasonAmbiguous);
  // "Songs" is not listed beside it; once a line has exact hits, fuzzy ones are not added.
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1}));
  // Fuzzy hits; track 1 went to line 1 in the reservation pass.
  EXPECT_EQ(rows[1].status, LineStatus::Ambiguous);
  EXPECT_EQ(rows[1].ambiguity_kind, AmbiguityKind::Similar);
  EXPECT_EQ(candidate_ids(rows[1]), (std::vector<std::int64_t>{2}));
  // "Artist -" is the title "artist": found by nothing.
  EXPECT_EQ(rows[2].requested_artist, std::nullopt);
  // The line ends at the dash, so it is not split and stays whole as the title. Track 3 has
  // "Artist" as its artist, but a line without an artist is compared with titles only.
  EXPECT_EQ(rows[2].requested_title, "Artist -");
  EXPECT_EQ(rows[2].status, LineStatus::NotFound);
  EXPECT_EQ(rows[3].status, LineStatus::Ambiguous);
  // "Others" against the title "Other" is one edit in six.
  EXPECT_EQ(rows[3].ambiguity_kind, AmbiguityKind::Similar);
}

TEST(Matcher, AnArtistWithoutLettersLooksUpTheEmptyArtist) {
  const std::vector<PreviewLine> rows =
      rows_of(match({track(1, "", "Song"), track(2, "?!", "Song"), track(3, "X", "Song")}, "!!! - Song"));
  ASSERT_EQ(rows.size(), 1u);
  // The row shows the artist as it was typed, although nothing of it is left for the lookup.
  EXPECT_EQ(rows[0].requested_artist, "!!!");
  // An artist that folds to nothing is still an artist: unlike a line with a title alone, this one
  // can be planned.
  EXPECT_EQ(rows[0].status, LineStatus::Matched);
  // The empty artist and "?!" fold to the same empty key as "!!!", so both are exact hits. "X" is
  // not, although its title fits.
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1, 2}));
}

TEST(Matcher, ASecondPlanOfOneTrackIsADuplicate) {
  const std::vector<PreviewLine> rows =
      rows_of(match({track(1, "A", "Song"), track(2, "B", "Song")}, "A - Song\nB - Song\na - song"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].status, LineStatus::Matched);
  EXPECT_EQ(rows[2].status, LineStatus::Duplicate);
  EXPECT_EQ(rows[2].reason, kReasonAlreadyPlanned);
  EXPECT_EQ(rows[2].ambiguity_kind, std::nullopt);
  ASSERT_TRUE(rows[2].matched_track);
  EXPECT_EQ(rows[2].matched_track->origin_track_id, 1);
  // The row still names the track it matched and lists it as a candidate, but plans nothing, so
  // the track is planned once.
  EXPECT_EQ(rows[2].planned_track, std::nullopt);
  EXPECT_EQ(candidate_ids(rows[2]), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(rows[2].candidate_catalog_tracks.size(), 1u);
}

TEST(Matcher, AmbiguousLinesReserveCandidatesInLineOrder) {
  const std::vector<CatalogTrack> tracks = {track(1, "A", "Song"), track(2, "B", "Tune")};
  const std::vector<PreviewLine> rows = rows_of(match(tracks, "Song\nSong\nTune\nB - Tune"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].status, LineStatus::Ambiguous);
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1}));
  for (const std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].status, LineStatus::Duplicate);
    // Not the reason of a second plan: these lines had candidates but never one match, so
    // matched_track and both candidate lists are empty.
    EXPECT_EQ(rows[i].reason, kReasonAllCandidatesTaken);
    EXPECT_EQ(rows[i].ambiguity_kind, std::nullopt);
    EXPECT_EQ(rows[i].matched_track, std::nullopt);
    EXPECT_TRUE(rows[i].candidate_tracks.empty());
    EXPECT_TRUE(rows[i].candidate_catalog_tracks.empty());
  }
  EXPECT_EQ(rows[3].status, LineStatus::Matched);  // line 3 lost track 2 to this later line
  // What each line lost is kept aside, for the writer to recognise a pick
  // of one track on two lines.
  EXPECT_TRUE(rows[0].taken_catalog_tracks.empty());
  EXPECT_EQ(rows[1].taken_catalog_tracks, (std::vector<CatalogTrack>{tracks[0]}));
  EXPECT_EQ(rows[2].taken_catalog_tracks, (std::vector<CatalogTrack>{tracks[1]}));
  EXPECT_TRUE(rows[3].taken_catalog_tracks.empty());
}

TEST(Matcher, LocksKeepTheirLineAmbiguousAndChooseItsReservation) {
  const std::vector<CatalogTrack> tracks = {track(1, "A", "Song", "a.mp3"), track(2, "A", "Song", "b.mp3"),
                                            track(3, "A", "Song", "c.mp3")};
  const std::vector<TrackSelection> locks = {{2, "db", 2}, {5, "db", 99}, {1, "db", 3}};
  const std::vector<PreviewLine> rows = rows_of(match(tracks, "A - Song\nSong\nSong\nSong", {}, locks));
  ASSERT_EQ(rows.size(), 4u);
  // Line 1 is locked to track 3: ambiguous although it scores 1.0 everywhere,
  // and it reserves track 3. Line 2 reserves its locked track 2, line 3 the
  // first free one, and line 4 finds nothing left.
  EXPECT_EQ(rows[0].status, LineStatus::Ambiguous);
  EXPECT_EQ(rows[0].ambiguity_kind, AmbiguityKind::MultipleExact);
  EXPECT_EQ(rows[0].matched_track, std::nullopt);
  // The list is not cut down to the locked track, and the ranking stays as it was.
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(candidate_ids(rows[1]), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(candidate_ids(rows[2]), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(rows[3].status, LineStatus::Duplicate);

  // A lock whose track an earlier line took reserves the first free one.
  const std::vector<PreviewLine> taken = rows_of(match(tracks, "Song\nSong", {}, {{2, "db", 1}}));
  EXPECT_EQ(candidate_ids(taken[1]), (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(taken[1].taken_catalog_tracks, (std::vector<CatalogTrack>{tracks[0]}));
}

TEST(Matcher, ALockThatNoLongerFitsFailsTheCall) {
  const std::vector<CatalogTrack> tracks = {track(1, "A", "Song"), track(2, "B", "Other")};
  const struct {
    std::string name;
    std::vector<TrackSelection> locks;
    std::uint64_t line;
  } cases[] = {
      {"no candidate", {{4, "db", 1}}, 4},
      {"another track", {{1, "db", 2}}, 1},
      {"another database", {{1, "other", 1}}, 1},
      {"one of two locks", {{4, "db", 2}, {1, "db", 1}, {1, "db", 2}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MatcherRun run = match(tracks, "A - Song\n\nSong\nZzz - Nothing", {}, c.locks);
    // One bad lock fails the whole call; no partial rows come back.
    ASSERT_FALSE(run.rows.ok());
    EXPECT_EQ(run.rows.error().message, "Locked selection on line " + std::to_string(c.line) +
                                            " is no longer available. Review the import again.");
    // The reports made before the failing line stay made; none follows.
    std::vector<ProgressReport> reports = {{kIndexing, 0, 0}, {kMatching, 0, 3}};
    for (std::uint64_t row = 0; row < (c.line == 1 ? 1u : 3u); ++row) reports.push_back({kMatching, row, 3});
    EXPECT_EQ(run.reports, reports);
  }
}

TEST(Matcher, FileNamesAdmitTracksWhoseTagsMiss) {
  const std::vector<CatalogTrack> tracks = {
      track(1, "Unknown", "Track 01", "x/Artist - Song (Official Video) (2).mp3"),
      track(2, "Unknown", "Track 02", "x/Song.mp3"),
      track(3, "Unknown", "Track 03", "x/y.mp3", "Artist - Song [Lyrics].wav"),
      track(4, "Unknown", "Track 04", "x/Artist - Song.mp3", " Artist - Song (Remix).mp3"),
  };
  const std::vector<PreviewLine> rows = rows_of(match(tracks, "Artist - Song"));
  // Track 2 stays out because "Song" alone has no separator and gives no artist and title pair.
  // "(Official Video)", "(2)" and "[Lyrics]" are dropped before the comparison.
  ASSERT_EQ(rows.size(), 1u);
  // Tracks 1 and 3 by their pairs, with the pair's character scores; track
  // 4's stored filename wins over its path and keeps "(Remix)".
  EXPECT_EQ(candidate_ids(rows[0]), (std::vector<std::int64_t>{1, 4, 3}));
  // All three score 1.0, so their order above is by path: "x/Artist - Song (" sorts before
  // "x/Artist - Song." because a space precedes a dot, and "x/y.mp3" comes last.
  EXPECT_EQ(rows[0].status, LineStatus::Matched);
  EXPECT_EQ(rows[0].candidate_tracks[1].title_similarity, 1.0);  // the core of "Song (Remix)"
}

// Each case sits exactly on a threshold (1 - 9/20 = 0.55, 1 - 3/10 = 0.7,
// 1 - 1/10 = 0.9, 1 - 2/25 = 0.92) or just below it.
TEST(Matcher, AdmissionThresholdsAreInclusive) {
  // A track is admitted with an artist of at least 0.55 beside a title of at least 0.9, or with
  // both at 0.7 or more. "Abcdefghijkxxxxxxxxx" shares 11 of 20 letters and passes the gate at
  // 0.55; with 10 of 20 it gets 0.5, and even an exact title does not help.
  const struct {
    std::string name;
    CatalogTrack track;
    // In "strong title needed" the title differs by 3 edits in 10, so its 0.7 is too little beside
    // an artist of 0.55. The pair level accepts the same 0.7 when the artist has 0.7 as well, and
    // refuses 0.6.
    std::string line;
    double artist;  // of the one candidate; 0 for none
    double title;
  } cases[] = {
      {"gate and strong title", track(1, "Abcdefghijkxxxxxxxxx", "Sunflowerz"),
       "Abcdefghijklmnopqrst - Sunflowers", 0.55, 0.9},
      {"below the gate", track(1, "Abcdefghijxxxxxxxxxx", "Sunflowers"), "Abcdefghijklmnopqrst - Sunflowers", 0, 0},
      {"strong title needed", track(1, "Abcdefghijkxxxxxxxxx", "Sunflowzz"),
       "Abcdefghijklmnopqrst - Sunflowers", 0, 0},
      {"pair level", track(1, "Abcdefgxyz", "Sunfxxxers"), "Abcdefghij - Sunflowers", 0.7, 0.7},
      {"below pair level", track(1, "Abcdefgxyz", "Sunxxxxers"), "Abcdefghij - Sunflowers", 0, 0},
      // Two of three words shared: a word overlap between the gate and the
      // pair level, beside a character score at the gate or above it.
      {"word overlap and strong title", track(1, "Alpha Beta Mopnrtslh", "Sunflowerz"),
       "Alpha Beta Kxqzwvjuy - Sunflowers", 2.0 / 3.0, 0.9},
      {"word overlap needs a strong title", track(1, "Alpha Beta Mopnrtslh", "Sunflxxers"),
       "Alpha Beta Kxqzwvjuy - Sunflowers", 0, 0},
      {"characters above the word overlap", track(1, "Alpha Beta Omega", "Sunflxxers"),
       "Alpha Beta Sigma - Sunflowers", 0.75, 0.8},
      // The file name's character scores are taken as they are at 0.92,
      // although its artist's word overlap would give 1.0.
      {"file-name sureness",
       track(1, "Zzz", "Golden Horizon Meadowlaxx", "x/Alpha Beta Gamma Deltas X - Golden Horizon Meadowlaxx.mp3"),
       "Alpha Beta Gamma Deltas - Golden Horizon Meadowlark", 0.92, 0.92},
      {"below file-name sureness",
       track(1, "Zzz", "Golden Horizon Meadowlaxx", "x/Alpha Beta Gamma Deltas XY - Golden Horizon Meadowlaxx.mp3"),
       "Alpha Beta Gamma Deltas - Golden Horizon Meadowlark", 1.0, 0.92},
      // Word scores on a level, their character scores far below it: 7 of
      // 10 and 10 words (2 x 7 / 20 = 0.7), 9 of 10 and 10 (0.9), 11 words
      // of 20 (0.55).
      {"word score at the pair level", track(1, "Artist", "a b c d e f g Hhhhhhhhhh Iiiiiiiiii Jjjjjjjjjj"),
       "Artist - a b c d e f g Kkkkkkkkkk Llllllllll Mmmmmmmmmm", 1.0, 0.7},
      {"word score below the pair level", track(1, "Artist", "a b c d e f g Hhhhhhhhhh Iiiiiiiiii Jjjjjjjjjj"),
       "Artist - a b c d e f Nnnnnnnnnn Kkkkkkkkkk Llllllllll Mmmmmmmmmm", 0, 0},
      {"word score at the strong title", track(1, "Abcdefghijkxxxxxxxxx", "a b c d e f g h i Jjjjjjjjjjjjjjjjjjjj"),
       "Abcdefghijklmnopqrst - a b c d e f g h i Kkkkkkkkkkkkkkkkkkkk", 0.55, 0.9},
      {"word score below the strong title", track(1, "Abcdefghijkxxxxxxxxx", "a b c d e f g h i Jjjjjjjjjjjjjjjjjjjj"),
       "Abcdefghijklmnopqrst - a b c d e f g h Llllllll Kkkkkkkkkkkkkkkkkkkk", 0, 0},
      {"word overlap at the gate",
       track(1, "a b c d e f g h i j k Llllllllll Mmmmmmmmmm Nnnnnnnnnn Oooooooooo Pppppppppp Qqqqqqqqqq Rrrrrrrrrr "
                "Ssssssssss Tttttttttt",
             "Sunflowers"),
       "a b c d e f g h i j k Uuuuuuuuuu Vvvvvvvvvv Wwwwwwwwww Xxxxxxxxxx Yyyyyyyyyy Zzzzzzzzzz Aaaaaaaaaa "
       "Bbbbbbbbbb Cccccccccc - Sunflowers",
       0.55, 1.0},
      {"word overlap below the gate",
       track(1, "a b c d e f g h i j k Llllllllll Mmmmmmmmmm Nnnnnnnnnn Oooooooooo Pppppppppp Qqqqqqqqqq Rrrrrrrrrr "
                "Ssssssssss Tttttttttt",
             "Sunflowers"),
       "a b c d e f g h i j Dddddddddd Uuuuuuuuuu Vvvvvvvvvv Wwwwwwwwww Xxxxxxxxxx Yyyyyyyyyy Zzzzzzzzzz Aaaaaaaaaa "
       "Bbbbbbbbbb Cccccccccc - Sunflowers",
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The catalog holds the one track of the case, so a row has one candidate or none and nothing
    // else can hide a refusal.
    const std::vector<PreviewLine> rows = rows_of(match({c.track}, c.line));
    ASSERT_EQ(rows.size(), 1u);
    if (c.artist == 0) {
      EXPECT_EQ(rows[0].status, LineStatus::NotFound);
      continue;
    }
    // None of the admitted cases reaches 1.0 on both sides, so none is matched.
    EXPECT_EQ(rows[0].status, LineStatus::Ambiguous);
    ASSERT_EQ(rows[0].candidate_tracks.size(), 1u);
    // Compared without tolerance. The literals must be the very doubles the matcher computes,
    // since a rounding difference could also move a score across its threshold.
    EXPECT_EQ(rows[0].candidate_tracks[0].artist_similarity, c.artist);
    EXPECT_EQ(rows[0].candidate_tracks[0].title_similarity, c.title);
  }
}

TEST(Matcher, KeepsTheBetterAdmissionOfATrack) {
  // Tags: artist "Artis" (1 - 1/6 of "Artist"), title exact, score 0.933;
  // file names: artist exact, title "Songx" (0.8, score 0.88) or "Song".
  const std::vector<CatalogTrack> tracks = {track(1, "Artis", "Song", "Artist - Songx.mp3"),
                                            track(2, "Artis", "Song", "Artist - Song.mp3")};
  const std::vector<PreviewLine> rows = rows_of(match(tracks, "Artist - Song"));
  ASSERT_EQ(rows.size(), 1u);
  // Both tracks can be admitted by tags and by file name, but each appears once, with the scores
  // of its better way in.
  ASSERT_EQ(rows[0].candidate_tracks.size(), 2u);
  // Track 2's file name scores 1.0 on both sides and beats its tags.
  EXPECT_EQ(rows[0].candidate_tracks[0].origin_track_id, 2);
  EXPECT_EQ(rows[0].candidate_tracks[0].artist_similarity, 1.0);
  // Track 1 keeps its tags' admission.
  EXPECT_EQ(rows[0].candidate_tracks[1].artist_similarity, 1.0 - 1.0 / 6.0);
  EXPECT_EQ(rows[0].candidate_tracks[1].title_similarity, 1.0);
  // The full score of track 2 decides the status, whatever track 1 scores behind it.
  EXPECT_EQ(rows[0].status, LineStatus::Matched);
}

TEST(Matcher, TracksSharingAKeyAreOneCandidate) {
  // All three are (db, 1); each title scores 0.75 against "Son".
  std::vector<CatalogTrack> tracks = {track(1, "A", "Sonx", "x.mp3"), track(1, "A", "Song", "a.mp3")};
  // A tie keeps the earlier admission, although "a.mp3" would sort first.
  const std::vector<PreviewLine> tie = rows_of(match(tracks, "A - Son"));
  ASSERT_EQ(tie.size(), 1u);
  // Two catalog entries with one database and id give one candidate, and the path below tells
  // which entry it came from.
  ASSERT_EQ(tie[0].candidate_catalog_tracks.size(), 1u);
  EXPECT_EQ(tie[0].candidate_catalog_tracks[0].path, "x.mp3");
  EXPECT_EQ(tie[0].candidate_tracks[0].title_similarity, 0.75);
  // A better admission of the key replaces it: here by a file name.
  tracks.push_back(track(1, "A", "Sing", "A - Son.mp3"));
  const std::vector<PreviewLine> better = rows_of(match(tracks, "A - Son"));
  // The tags of the third entry do not admit it: "Sing" is two edits from "Son", 0.5. Its file
  // name "A - Son" scores 1.0 and takes the place of the 0.75.
  ASSERT_EQ(better[0].candidate_catalog_tracks.size(), 1u);
  EXPECT_EQ(better[0].candidate_catalog_tracks[0].path, "A - Son.mp3");
  EXPECT_EQ(better[0].status, LineStatus::Matched);
  // Exact hits are not merged.
  tracks[2].title = "Song";
  // The second and third entries now both have the title "Song" and are both listed under id 1.
  // "Sonx" is left out, being no exact hit.
  EXPECT_EQ(candidate_ids(rows_of(match(tracks, "A - Song"))[0]), (std::vector<std::int64_t>{1, 1}));
}

TEST(Matcher, RowsSerializeTheirPublicFieldsOnly) {
  CatalogTrack t = track(7, "Artist", "Song", "Music/Song.mp3");
  t.album = "Album";
  t.cue_point_count = 3;
  t.stems = true;
  // The spaces around the first line and its CR must not reach the "requested" field.
  const std::vector<PreviewLine> rows = rows_of(match({t}, " Artist - Song \r\nnothing here"));
  ASSERT_EQ(rows.size(), 2u);
  // Used twice below, because matchedTrack and the only entry of candidateTracks are written
  // alike.
  const std::string candidate =
      R"({"databaseUuid":"db","originTrackId":7,"artist":"Artist","title":"Song","album":"Album",)"
      R"("path":"Music/Song.mp3","artistSimilarity":1.0,"titleSimilarity":1.0,"cuePointCount":3,)"
      R"("lastPlayed":null,"stems":true,"soundSwitch":false,"soundSwitchAvailable":false,"selectionScore":1.0})";
  std::string text;
  append_rows_json(text, rows);
  // Comparing the whole text fixes the order of the keys and the writing of absent values as null.
  // The planned track, the catalog tracks and the taken tracks of a row do not appear, nor does
  // the filename of a track.
  EXPECT_EQ(text,
            R"([{"lineNumber":1,"requested":"Artist - Song","requestedArtist":"Artist","requestedTitle":"Song",)"
            R"("status":"matched","ambiguityKind":null,"reason":")" + std::string(kReasonMatched) +
                R"(","matchedTrack":)" + candidate + R"(,"candidateTracks":[)" + candidate + "]},"
            R"({"lineNumber":2,"requested":"nothing here","requestedArtist":null,"requestedTitle":"nothing here",)"
            R"("status":"notFound","ambiguityKind":null,"reason":")" + std::string(kReasonNotFound) +
                R"(","matchedTrack":null,"candidateTracks":[]}])");
}

}  // namespace
}  // namespace vaskel::matching

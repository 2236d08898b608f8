/*
 * Checks how catalog tracks become candidate records and how those and the preview lines are
 * written as JSON text. One sample track feeds the tests, which compare the output with literal
 * text, or parse it and write it again in compact form. The row tests cover optional fields,
 * extreme numbers and characters that need escaping, and check that the size computed for a list
 * matches the text appended.
 */
#include "matching/match_records.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "common/json.hpp"

namespace vaskel::matching {
namespace {

library::CatalogTrack sample_track() {
  library::CatalogTrack track;
  track.database_uuid = "1f2e";
  track.origin_track_id = -5;
  track.artist = "Björk";
  track.title = "Jóga";
  // A marker value: the exact text expected for a candidate has no place for the file name.
  track.filename = "never shown.mp3";
  track.album = "Homogenic";
  track.path = "../Music/Jóga.mp3";
  track.cue_point_count = 4;
  track.last_played = 1700000000;
  track.stems = true;
  track.sound_switch = true;
  return track;
}

template <class Record>
std::string written(const Record& record) {
  // append_json adds to the end of the string it is given, so an empty one yields just the record.
  std::string text;
  append_json(text, record);
  return text;
}

TEST(CandidateTrack, CopiesTheTrackAndTakesTheNumbersAsGiven) {
  const CandidateTrack candidate = make_candidate_track(sample_track(), 1.0, 1.0, 1.0);
  EXPECT_EQ(written(candidate),
            R"({"databaseUuid":"1f2e","originTrackId":-5,"artist":"Björk","title":"Jóga","album":"Homogenic",)"
            R"("path":"../Music/Jóga.mp3","artistSimilarity":1.0,"titleSimilarity":1.0,"cuePointCount":4,)"
            R"("lastPlayed":1700000000,"stems":true,"soundSwitch":true,"soundSwitchAvailable":false,)"
            R"("selectionScore":1.0})");
  library::CatalogTrack unplayed = sample_track();
  unplayed.last_played.reset();
  const CandidateTrack other = make_candidate_track(unplayed, 0.55, 2.0 / 3.0, 0.7);
  const OrderedJson json = OrderedJson::parse(written(other));
  // An unset optional is written as null under its key, not left out; checking for the key first
  // tells the two apart.
  EXPECT_TRUE(json.contains("lastPlayed"));
  EXPECT_TRUE(json["lastPlayed"].is_null());
  // Two thirds has no exact decimal form, so this shows that the digits written survive being
  // parsed and written again.
  EXPECT_EQ(compact_json(json["titleSimilarity"]), "0.6666666666666666");
  EXPECT_EQ(other.key(), (TrackKey{"1f2e", -5}));
}

TEST(PreviewLine, WritesItsPublicFieldsOnly) {
  PreviewLine line;
  line.line_number = 3;
  line.requested = "Jóga";
  line.requested_title = "Jóga";
  line.status = LineStatus::Ambiguous;
  line.ambiguity_kind = AmbiguityKind::MultipleExact;
  line.reason = kReasonAmbiguous;
  line.candidate_tracks.push_back(make_candidate_track(sample_track(), 1.0, 1.0, 1.0));
  // This list and planned_track are filled on purpose: if either were written, its key would turn
  // up in the list compared below.
  line.candidate_catalog_tracks.push_back(sample_track());
  line.planned_track = sample_track();
  const OrderedJson json = OrderedJson::parse(written(line));
  // The parsed object keeps its keys in the order written, so the comparison fixes the order of
  // fields as well as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"lineNumber", "requested", "requestedArtist", "requestedTitle",
                                            "status", "ambiguityKind", "reason", "matchedTrack",
                                            "candidateTracks"}));
  EXPECT_TRUE(json["requestedArtist"].is_null());
  EXPECT_TRUE(json["matchedTrack"].is_null());
  EXPECT_EQ(json["ambiguityKind"], "multipleExact");
  EXPECT_EQ(json["candidateTracks"].size(), 1u);
}

// The rows are written straight to text; that text must be compact JSON,
// the form compact_json gives the value it reads as, for every shape of row,
// and a list of rows must take exactly the length it was sized for.
TEST(PreviewLine, WrittenStraightToTextIsCompactJson) {
  // Gathers awkward values in one track: quotes, backslashes, control characters, an empty title,
  // a newline in the path, the smallest 64-bit id and no last played time.
  library::CatalogTrack odd = sample_track();
  odd.artist = "Quote \" back\\slash \t tab \x01 \x7F";
  odd.title = "";
  odd.path = "C:\\Music\\a\nb.mp3";
  odd.origin_track_id = std::numeric_limits<std::int64_t>::min();
  odd.last_played.reset();
  odd.stems = false;
  odd.sound_switch_available = true;

  PreviewLine matched;
  matched.line_number = 1;
  matched.requested = "Björk - Jóga";
  matched.requested_artist = "Björk";
  matched.requested_title = "Jóga";
  matched.status = LineStatus::Matched;
  matched.reason = kReasonMatched;
  matched.matched_track = make_candidate_track(sample_track(), 1.0, 1.0, 1.0);
  CandidateTrack odd_candidate = make_candidate_track(odd, 0.55, 2.0 / 3.0, 0.6 * 2.0 / 3.0 + 0.22);
  odd_candidate.cue_point_count = std::numeric_limits<std::uint64_t>::max();
  matched.candidate_tracks = {*matched.matched_track, odd_candidate};
  matched.planned_track = sample_track();
  // Starts as a full copy, so the resets and new values below leave the matched row as it was.
  PreviewLine similar = matched;
  // The largest unsigned 64-bit value, which a detour through a signed integer or a double would
  // change.
  similar.line_number = 18446744073709551615u;
  similar.requested_artist.reset();
  similar.status = LineStatus::Ambiguous;
  similar.ambiguity_kind = AmbiguityKind::Similar;
  similar.reason = kReasonAmbiguous;
  similar.matched_track.reset();
  // Leaves nearly everything at its defaults, to cover a row with no tracks and no artist or
  // title.
  PreviewLine empty;
  empty.requested = "\"\u2028\"";
  empty.status = LineStatus::Invalid;
  empty.reason = kReasonInvalid;

  for (const PreviewLine& line : {matched, similar, empty}) {
    SCOPED_TRACE(line.line_number);
    // Text already in the string must survive, and the 6 below is the length of this prefix.
    std::string text = "prefix";
    append_json(text, line);
    ASSERT_EQ(text.rfind("prefix", 0), 0u);
    // Parsing and writing again must give back the same bytes, so any stray space, different
    // escape or other number format fails.
    EXPECT_EQ("prefix" + compact_json(OrderedJson::parse(text.substr(6))), text);
  }
  for (const std::vector<PreviewLine>& rows :
       {std::vector<PreviewLine>{}, {empty}, std::vector<PreviewLine>{matched, similar, empty}}) {
    SCOPED_TRACE(rows.size());
    const std::size_t size = rows_json_size(rows);
    std::string text = "[";
    append_rows_json(text, rows);
    // The extra 1 is the "[" already in the text. That bracket is not part of the list: the parse
    // below skips it and still finds a complete array, even for no rows.
    EXPECT_EQ(text.size(), size + 1);
    const OrderedJson list = OrderedJson::parse(text.substr(1));
    ASSERT_EQ(list.size(), rows.size());
    // Rows in a list must read the same as rows written singly, so the two ways of writing cannot
    // drift apart.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(compact_json(list[i]), written(rows[i]));
  }
}

// The names are spelled out as literals because they end up in the JSON; renaming an enumerator
// must not change them.
TEST(LineStatus, HasThePagesNames) {
  EXPECT_EQ(status_name(LineStatus::Matched), "matched");
  EXPECT_EQ(status_name(LineStatus::Ambiguous), "ambiguous");
  EXPECT_EQ(status_name(LineStatus::NotFound), "notFound");
  EXPECT_EQ(status_name(LineStatus::Duplicate), "duplicate");
  EXPECT_EQ(status_name(LineStatus::Invalid), "invalid");
  EXPECT_EQ(ambiguity_kind_name(AmbiguityKind::MultipleExact), "multipleExact");
  EXPECT_EQ(ambiguity_kind_name(AmbiguityKind::Similar), "similar");
}

}  // namespace
}  // namespace vaskel::matching

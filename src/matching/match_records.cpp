#include "matching/match_records.hpp"

namespace vaskel::matching {

std::string_view status_name(LineStatus status) {
  switch (status) {
    case LineStatus::Matched: return "matched";
    case LineStatus::Ambiguous: return "ambiguous";
    case LineStatus::NotFound: return "notFound";
    case LineStatus::Duplicate: return "duplicate";
    case LineStatus::Invalid: return "invalid";
  }
  return "";
}

std::string_view ambiguity_kind_name(AmbiguityKind kind) {
  switch (kind) {
    case AmbiguityKind::MultipleExact: return "multipleExact";
    case AmbiguityKind::Similar: return "similar";
  }
  return "";
}

void to_json(OrderedJson& json, const CandidateTrack& candidate) {
  json = OrderedJson{{"databaseUuid", candidate.database_uuid},
                     {"originTrackId", candidate.origin_track_id},
                     {"artist", candidate.artist},
                     {"title", candidate.title},
                     {"album", candidate.album},
                     {"path", candidate.path},
                     {"artistSimilarity", candidate.artist_similarity},
                     {"titleSimilarity", candidate.title_similarity},
                     {"cuePointCount", candidate.cue_point_count},
                     {"lastPlayed", optional_json(candidate.last_played)},
                     {"stems", candidate.stems},
                     {"soundSwitch", candidate.sound_switch},
                     {"soundSwitchAvailable", candidate.sound_switch_available},
                     {"selectionScore", candidate.selection_score}};
}

CandidateTrack make_candidate_track(const library::CatalogTrack& track, double artist_similarity,
                                    double title_similarity, double selection_score) {
  return {track.database_uuid,   track.origin_track_id, track.artist,
          track.title,           track.album,           track.path,
          artist_similarity,     title_similarity,      track.cue_point_count,
          track.last_played,     track.stems,           track.sound_switch,
          track.sound_switch_available, selection_score};
}

void to_json(OrderedJson& json, const PreviewLine& line) {
  json = OrderedJson{
      {"lineNumber", line.line_number},
      {"requested", line.requested},
      {"requestedArtist", optional_json(line.requested_artist)},
      {"requestedTitle", line.requested_title},
      {"status", status_name(line.status)},
      {"ambiguityKind", line.ambiguity_kind ? OrderedJson(ambiguity_kind_name(*line.ambiguity_kind))
                                            : OrderedJson(nullptr)},
      {"reason", line.reason},
      {"matchedTrack", optional_json(line.matched_track)},
      {"candidateTracks", line.candidate_tracks}};
}

}  // namespace vaskel::matching

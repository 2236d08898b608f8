#include "matching/match_records.hpp"

#include <charconv>

namespace vaskel::matching {

namespace {

template <class Integer>
void append_integer(std::string& out, Integer value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void append_text_or_null(std::string& out, const std::optional<std::string_view>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace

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

void append_json(std::string& out, const CandidateTrack& candidate) {
  out += R"({"databaseUuid":)";
  append_json_string(out, candidate.database_uuid);
  out += R"(,"originTrackId":)";
  append_integer(out, candidate.origin_track_id);
  out += R"(,"artist":)";
  append_json_string(out, candidate.artist);
  out += R"(,"title":)";
  append_json_string(out, candidate.title);
  out += R"(,"album":)";
  append_json_string(out, candidate.album);
  out += R"(,"path":)";
  append_json_string(out, candidate.path);
  out += R"(,"artistSimilarity":)";
  append_json_double(out, candidate.artist_similarity);
  out += R"(,"titleSimilarity":)";
  append_json_double(out, candidate.title_similarity);
  out += R"(,"cuePointCount":)";
  append_integer(out, candidate.cue_point_count);
  out += R"(,"lastPlayed":)";
  if (candidate.last_played) {
    append_integer(out, *candidate.last_played);
  } else {
    out += "null";
  }
  out += R"(,"stems":)";
  append_bool(out, candidate.stems);
  out += R"(,"soundSwitch":)";
  append_bool(out, candidate.sound_switch);
  out += R"(,"soundSwitchAvailable":)";
  append_bool(out, candidate.sound_switch_available);
  out += R"(,"selectionScore":)";
  append_json_double(out, candidate.selection_score);
  out += '}';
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

void append_json(std::string& out, const PreviewLine& line) {
  out += R"({"lineNumber":)";
  append_integer(out, line.line_number);
  out += R"(,"requested":)";
  append_json_string(out, line.requested);
  out += R"(,"requestedArtist":)";
  append_text_or_null(out, line.requested_artist);
  out += R"(,"requestedTitle":)";
  append_json_string(out, line.requested_title);
  out += R"(,"status":)";
  append_json_string(out, status_name(line.status));
  out += R"(,"ambiguityKind":)";
  append_text_or_null(out, line.ambiguity_kind ? std::optional(ambiguity_kind_name(*line.ambiguity_kind))
                                               : std::nullopt);
  out += R"(,"reason":)";
  append_json_string(out, line.reason);
  out += R"(,"matchedTrack":)";
  if (line.matched_track) {
    append_json(out, *line.matched_track);
  } else {
    out += "null";
  }
  out += R"(,"candidateTracks":[)";
  for (std::size_t i = 0; i < line.candidate_tracks.size(); ++i) {
    if (i > 0) out += ',';
    append_json(out, line.candidate_tracks[i]);
  }
  out += "]}";
}

}  // namespace vaskel::matching

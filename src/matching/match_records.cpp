/*
 * Writes preview rows as JSON text, appending straight to the caller's string, and also builds the
 * candidate records and strips settled rows. The row writer calls the candidate writer for the
 * matched track. A whole array takes two passes over that same row writer: one renders each row
 * into a scratch text only to count its bytes, the other writes the answer. The count has to come
 * first, because the writing pass takes the rows over and empties them as it goes.
 */
#include "matching/match_records.hpp"

#include <atomic>

#include "common/worker_threads.hpp"
#include "matching/detail/parallel_for.hpp"

namespace vaskel::matching {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a status is added. The return after it serves only a value outside the enumerators.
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

// Each key after the first carries its own leading comma, so a new field needs one key literal and
// one value call placed together.
void append_json(std::string& out, const CandidateTrack& candidate) {
  out += R"({"databaseUuid":)";
  append_json_string(out, candidate.database_uuid);
  out += R"(,"originTrackId":)";
  append_json_integer(out, candidate.origin_track_id);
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
  append_json_integer(out, candidate.cue_point_count);
  out += R"(,"lastPlayed":)";
  append_json_or_null(out, candidate.last_played);
  out += R"(,"stems":)";
  append_json_bool(out, candidate.stems);
  out += R"(,"soundSwitch":)";
  append_json_bool(out, candidate.sound_switch);
  out += R"(,"soundSwitchAvailable":)";
  append_json_bool(out, candidate.sound_switch_available);
  out += R"(,"selectionScore":)";
  append_json_double(out, candidate.selection_score);
  out += '}';
}

CandidateTrack make_candidate_track(const library::CatalogTrack& track, double artist_similarity,
                                    double title_similarity, double selection_score) {
  // The values go in by position, so their order must follow the fields of CandidateTrack.
  // Swapping neighbours of one type, such as artist and title, would still compile.
  return {std::string(track.database_uuid),
          track.origin_track_id,
          std::string(track.artist),
          std::string(track.title),
          std::string(track.album),
          std::string(track.path),
          artist_similarity,
          title_similarity,
          track.cue_point_count,
          track.last_played.optional(),
          track.stems,
          track.sound_switch,
          track.sound_switch_available,
          selection_score};
}

void drop_writer_fields(PreviewLine& line) {
  line.planned_track.reset();
  // Assigning {} would keep the buffers: the list form of assignment.
  line.candidate_catalog_tracks.clear();
  // clear() destroys the tracks but leaves the capacity, so this request is what can give the
  // memory back.
  line.candidate_catalog_tracks.shrink_to_fit();
  line.taken_catalog_tracks.clear();
  line.taken_catalog_tracks.shrink_to_fit();
}

void append_json(std::string& out, const PreviewLine& line) {
  out += R"({"lineNumber":)";
  append_json_integer(out, line.line_number);
  out += R"(,"requested":)";
  append_json_string(out, line.requested);
  out += R"(,"requestedArtist":)";
  append_json_or_null(out, line.requested_artist);
  out += R"(,"requestedTitle":)";
  append_json_string(out, line.requested_title);
  out += R"(,"status":)";
  append_json_string(out, status_name(line.status));
  out += R"(,"ambiguityKind":)";
  append_json_or_null(out, line.ambiguity_kind ? std::optional(ambiguity_kind_name(*line.ambiguity_kind))
                                               : std::nullopt);
  out += R"(,"reason":)";
  append_json_string(out, line.reason);
  out += R"(,"matchedTrack":)";
  // The key is written either way: a row without a matched track still has the field, as null.
  if (line.matched_track) {
    append_json(out, *line.matched_track);
  } else {
    out += "null";
  }
  out += R"(,"candidateTracks":)";
  append_json_array(out, std::span<const CandidateTrack>(line.candidate_tracks));
  out += '}';
}

// Measured on every core: the rows are then written once more, in order,
// on one thread.
std::size_t rows_json_size(std::span<const PreviewLine> rows) {
  // Three rows need 2 brackets and 2 commas, so the count starts at 4. The test for no rows keeps
  // the unsigned size() - 1 from wrapping, which would give 1 instead of the 2 bytes of "[]".
  std::atomic<std::size_t> size = 2 + (rows.empty() ? 0 : rows.size() - 1);  // brackets and commas
  detail::parallel_for(rows.size(), usable_cores(), [&](std::size_t begin, std::size_t end) {
    // Each range has its own text and sum, so the threads share nothing but the atomic total,
    // which is touched once per range rather than once per row.
    std::string scratch;
    std::size_t slice = 0;
    for (std::size_t i = begin; i < end; ++i) {
      scratch.clear();
      append_json(scratch, rows[i]);
      slice += scratch.size();
    }
    size += slice;
  });
  return size;
}

void append_rows_json(std::string& out, std::vector<PreviewLine> rows) {
  out += '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    // Moving the row into a local is what frees it early: the local is destroyed at the end of
    // each pass, while the emptied element stays in the vector until the function returns.
    const PreviewLine row = std::move(rows[i]);
    append_json(out, row);
  }
  out += ']';
}

}  // namespace vaskel::matching

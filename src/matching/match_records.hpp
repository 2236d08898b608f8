// The matcher's verdict on each requested line and the library tracks it
// offers, as the page receives them; a line also carries, for the playlist
// writer only, the planned catalog track and the candidates' catalog tracks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/boxed.hpp"
#include "common/json.hpp"
#include "common/static_text.hpp"
#include "library/catalog_track.hpp"

namespace vaskel::matching {

enum class LineStatus { Matched, Ambiguous, NotFound, Duplicate, Invalid };
enum class AmbiguityKind { MultipleExact, Similar };

std::string_view status_name(LineStatus status);
std::string_view ambiguity_kind_name(AmbiguityKind kind);

// The reason texts of the statuses, exactly as the page expects them (it
// translates the Slovak ones with its table).
inline constexpr std::string_view kReasonInvalid = "The line has no track title.";
inline constexpr std::string_view kReasonNotFound =
    "V dostupných lokálnych súboroch sa nenašla spoľahlivá zhoda podľa pravidiel 1.4.2.";
inline constexpr std::string_view kReasonMatched =
    "100 % zhoda interpreta a názvu. Pri rovnakých zhodách rozhodujú zapnuté preferencie.";
inline constexpr std::string_view kReasonAmbiguous =
    "Odporúčaná verzia je predvybraná podľa zhody názvu a interpreta, potom podľa zapnutých "
    "preferencií STEMS a CUE.";
// An earlier line planned the same track.
inline constexpr std::string_view kReasonAlreadyPlanned =
    "The same Engine track is already planned for this playlist.";
// Every candidate of an ambiguous line went to other lines.
inline constexpr std::string_view kReasonAllCandidatesTaken =
    "The matching Engine track is already planned for this playlist.";

struct CandidateTrack {
  std::string database_uuid;
  std::int64_t origin_track_id = 0;
  std::string artist;
  std::string title;
  std::string album;
  std::string path;  // the database's path text
  double artist_similarity = 0;
  double title_similarity = 0;
  std::uint64_t cue_point_count = 0;
  std::optional<std::int64_t> last_played;
  bool stems = false;
  bool sound_switch = false;
  bool sound_switch_available = false;
  double selection_score = 0;
  bool operator==(const CandidateTrack&) const = default;

  TrackKey key() const { return {database_uuid, origin_track_id}; }
};

// The candidate as a compact JSON object, its fields in declaration order,
// written straight to `out`.
void append_json(std::string& out, const CandidateTrack& candidate);

// Copies the track's values; the three numbers go in unchecked.
CandidateTrack make_candidate_track(const library::CatalogTrack& track, double artist_similarity,
                                    double title_similarity, double selection_score);

struct PreviewLine {
  std::uint64_t line_number = 0;  // physical, from 1, empty lines counted
  std::string requested;          // the line, trimmed
  std::optional<std::string> requested_artist;
  std::string requested_title;  // may be empty
  LineStatus status = LineStatus::Invalid;
  std::optional<AmbiguityKind> ambiguity_kind;  // for ambiguous lines only
  // The reason texts are constants: the rows of a long list hold no copy
  // of one.
  StaticText reason;
  // The planned candidate; kept by a line that an earlier line's plan made a
  // duplicate.
  Boxed<CandidateTrack> matched_track;
  std::vector<CandidateTrack> candidate_tracks;  // in preference order

  // Never serialised: what the playlist writer writes from.
  Boxed<library::CatalogTrack> planned_track;  // of a matched line only
  std::vector<library::CatalogTrack> candidate_catalog_tracks;  // in candidate_tracks' order
  // The candidates that the reservation pass took from this ambiguous line
  // because another line plans or reserved them, in their candidate order.
  // The writer accepts a pick of one of them: the user who picks one track
  // on two lines gets it written once, the later line reported a duplicate.
  std::vector<library::CatalogTrack> taken_catalog_tracks;

  bool operator==(const PreviewLine&) const = default;
};

// Whether the rows carry the candidates' catalog tracks, which only the
// playlist writer reads: a preview's rows leave them, which at a million
// tracks took as much as the rest of the rows. The planned track is kept
// either way.
enum class WriterTracks { Kept, Left };

// Drops what only the playlist writer reads (the planned track and the
// candidates' catalog tracks), once the row is settled.
void drop_writer_fields(PreviewLine& line);

// The public fields only, as a compact JSON object in declaration order,
// written straight to `out`: the one form of a row in every answer. A long
// list's rows are written without a JSON value of them, which would take
// several times their text.
void append_json(std::string& out, const PreviewLine& line);

// The length of the JSON array of `rows` that append_rows_json writes, so
// that the text can be sized once: a text grown by doubling would hold its
// old and its new buffer at once.
std::size_t rows_json_size(std::span<const PreviewLine> rows);

// Appends the JSON array of `rows`, each row dropped as soon as it is
// written, so that its texts and tracks go while the answer grows.
void append_rows_json(std::string& out, std::vector<PreviewLine> rows);

}  // namespace vaskel::matching

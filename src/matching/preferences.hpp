// What the page sends into the matching: the user's two tie-break switches
// and the candidates it has locked or picked, with the readers that turn the
// call's JSON values into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace vaskel::matching {

struct MatchPreferences {
  bool prefer_stems = false;            // among equally good candidates, tracks with stems first
  bool prefer_most_cue_points = false;  // among equally good candidates, more cue points first
  bool operator==(const MatchPreferences&) const = default;
};

// One candidate of one requested line, named by the line's number and the
// candidate's origin pair; never parsed from a page key.
struct TrackSelection {
  std::uint64_t line_number = 0;
  std::string database_uuid;
  std::int64_t origin_track_id = 0;
  bool operator==(const TrackSelection&) const = default;
};

// A record from its JSON object (keys visited in byte order, unknown keys
// skipped) or array (fields by position). The error is the reader's reason,
// which the caller wraps with the argument's key and command.
Result<MatchPreferences> read_match_preferences(const nlohmann::json& value);
Result<TrackSelection> read_track_selection(const nlohmann::json& value);

// A JSON array of selections, in the page's order; the first element that
// fails ends the reading.
Result<std::vector<TrackSelection>> read_track_selections(const nlohmann::json& value);

}  // namespace vaskel::matching

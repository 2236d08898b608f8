/*
 * Turns JSON values into matching records, or refuses them with a reason. Each record type has a
 * table pairing field names with typed readers, and one generic routine walks that table for both
 * the object and the array form. The typed readers return an optional where a filled value means
 * refusal and an empty one success, and the generic routine turns the first refusal into a failed
 * Result. The list reader applies the single-record reader to each element in turn.
 */
#include "matching/preferences.hpp"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "common/json_reading.hpp"

namespace vaskel::matching {

namespace {

using nlohmann::json;
namespace jr = json_reading;

// A reader of one field's value into the record under construction; an
// error text is the reason the value was refused.
template <class Record>
struct Field {
  // A view, not a copy: the name must outlive the table, as the string literals below do.
  std::string_view name;
  std::function<std::optional<std::string>(const json&, Record&)> read;
};

std::optional<std::string> read_bool(const json& value, bool& out) {
  if (!value.is_boolean()) return jr::invalid_type(value, "a boolean");
  out = value.get<bool>();
  return std::nullopt;
}

std::optional<std::string> read_u64(const json& value, std::uint64_t& out) {
  if (value.is_number_unsigned()) {
    out = value.get<std::uint64_t>();
    return std::nullopt;
  }
  // Unsigned values have already returned, so an integer here is negative: -1 is a bad value,
  // while 1.0 or "1" is a bad type.
  if (value.is_number_integer()) return jr::invalid_value(value, "u64");
  return jr::invalid_type(value, "u64");
}

std::optional<std::string> read_i64(const json& value, std::int64_t& out) {
  // A non-negative literal is unsigned to nlohmann, also when it fits i64.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Checked before the cast: 9223372036854775808 is one above the i64 maximum and is refused
    // instead of turning negative.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return jr::invalid_value(value, "i64");
    }
    out = static_cast<std::int64_t>(number);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    out = value.get<std::int64_t>();
    return std::nullopt;
  }
  return jr::invalid_type(value, "i64");
}

std::optional<std::string> read_text(const json& value, std::string& out) {
  if (!value.is_string()) return jr::invalid_type(value, "a string");
  out = value.get<std::string>();
  return std::nullopt;
}

// Every field is required in both forms, so the record's default values never reach a caller
// through a successful result.
template <class Record, std::size_t N>
Result<Record> read_record(const json& value, std::string_view struct_name,
                           const std::array<Field<Record>, N>& fields) {
  Record record;
  if (value.is_object()) {
    std::array<bool, N> given{};
    // nlohmann keeps object members sorted by key, in byte order.
    for (const auto& [key, member] : value.items()) {
      for (std::size_t i = 0; i < N; ++i) {
        if (key != fields[i].name) continue;
        // The first refusal in key order wins: with both switches given as 1, the reason concerns
        // preferMostCuePoints, as 'M' sorts before 'S'. It also comes ahead of any missing field.
        if (auto reason = fields[i].read(member, record)) return fail(*reason);
        given[i] = true;
      }
    }
    // Missing fields are reported in table order, so an empty object names the table's first
    // field.
    for (std::size_t i = 0; i < N; ++i) {
      if (!given[i]) return fail(jr::missing_field(fields[i].name));
    }
    return record;
  }
  if (value.is_array()) {
    const std::string expected = std::string("struct ") + std::string(struct_name) + " with " +
                                 std::to_string(N) + " elements";
    // With two fields, [true] reads the first and then fails with length 1. Surplus elements are
    // refused only after the first N were read, so a wrong type among those is reported first.
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= value.size()) return fail(jr::invalid_length(i, expected));
      if (auto reason = fields[i].read(value[i], record)) return fail(*reason);
    }
    if (value.size() > N) return fail(jr::invalid_length(value.size(), "fewer elements in array"));
    return record;
  }
  return fail(jr::invalid_type(value, std::string("struct ") + std::string(struct_name)));
}

// The order is part of the array form: [true, false] sets prefer_stems and clears
// prefer_most_cue_points.
const std::array<Field<MatchPreferences>, 2> kPreferenceFields = {{
    {"preferStems", [](const json& v, MatchPreferences& r) { return read_bool(v, r.prefer_stems); }},
    {"preferMostCuePoints",
     [](const json& v, MatchPreferences& r) { return read_bool(v, r.prefer_most_cue_points); }},
}};

const std::array<Field<TrackSelection>, 3> kSelectionFields = {{
    {"lineNumber", [](const json& v, TrackSelection& r) { return read_u64(v, r.line_number); }},
    {"databaseUuid", [](const json& v, TrackSelection& r) { return read_text(v, r.database_uuid); }},
    {"originTrackId",
     [](const json& v, TrackSelection& r) { return read_i64(v, r.origin_track_id); }},
}};

}  // namespace

Result<MatchPreferences> read_match_preferences(const json& value) {
  return read_record(value, "MatchPreferences", kPreferenceFields);
}

Result<TrackSelection> read_track_selection(const json& value) {
  return read_record(value, "TrackSelection", kSelectionFields);
}

Result<std::vector<TrackSelection>> read_track_selections(const json& value) {
  if (!value.is_array()) return fail(jr::invalid_type(value, "a sequence"));
  std::vector<TrackSelection> selections;
  selections.reserve(value.size());
  // An empty array gives an empty list. Selections read before a failing element are discarded
  // with it.
  for (const json& element : value) {
    auto selection = read_track_selection(element);
    if (!selection) return std::move(selection).error();
    selections.push_back(std::move(selection).value());
  }
  return selections;
}

}  // namespace vaskel::matching

/*
 * Looks up keys in a call's JSON argument object and converts their values to C++ types, throwing
 * on the first value that does not fit. Readers of required keys go through require, and refusals
 * leave through refuse, which adds the command and key to the reason. The reader keeps only a view
 * of the command name and references to the JSON object and the host, so these must outlive it.
 */
#include "app/arguments.hpp"

#include <limits>

#include "common/fill.hpp"
#include "common/json_reading.hpp"

namespace vaskel::app {

namespace jr = json_reading;

// The parameters come command first but the text names the key first, hence the swapped order in
// fill_in.
ArgumentError::ArgumentError(std::string_view command, std::string_view key,
                             std::string_view reason)
    : std::runtime_error(fill_in("invalid args `{}` for command `{}`: {}", key, command, reason)) {}

Arguments::Arguments(std::string_view command, const nlohmann::json& args, Host& host)
    : command_(command), args_(args), host_(host) {}

void Arguments::refuse(std::string_view key, std::string_view reason) const {
  throw ArgumentError(command_, key, reason);
}

// Arguments that are not an object count as a missing key. A key holding null is found and
// returned, so the calling reader's own kind check has to refuse it.
const nlohmann::json& Arguments::require(std::string_view key) const {
  if (args_.is_object()) {
    const auto found = args_.find(key);
    if (found != args_.end()) return *found;
  }
  refuse(key, fill_in("command {} missing required key {}", command_, key));
}

std::string Arguments::read_string(std::string_view key) const {
  const nlohmann::json& value = require(key);
  if (!value.is_string()) refuse(key, jr::invalid_type(value, "a string"));
  return value.get<std::string>();
}

std::optional<std::string> Arguments::read_optional_string(std::string_view key) const {
  if (!args_.is_object()) return std::nullopt;
  const auto found = args_.find(key);
  // Null means the same as absent here, but a value of another kind, such as 5, is still refused.
  if (found == args_.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) refuse(key, jr::invalid_type(*found, "a string"));
  return found->get<std::string>();
}

std::int64_t Arguments::read_integer(std::string_view key) const {
  const nlohmann::json& value = require(key);
  // nlohmann gives non-negative literals as unsigned, 2^64 and beyond (and
  // every fraction or exponent) as floating point.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Checked before the cast: 9223372036854775807 passes, while 9223372036854775808 would not fit
    // and is refused as an invalid value.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      refuse(key, jr::invalid_value(value, "i64"));
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  refuse(key, jr::invalid_type(value, "i64"));
}

std::uint64_t Arguments::read_count(std::string_view key) const {
  const nlohmann::json& value = require(key);
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (!value.is_number_integer()) refuse(key, jr::invalid_type(value, "u64"));
  // A value made in the process rather than parsed may be signed.
  const auto number = value.get<std::int64_t>();
  // Without this check -1 would be cast to 18446744073709551615.
  if (number < 0) refuse(key, jr::invalid_value(value, "u64"));
  return static_cast<std::uint64_t>(number);
}

bool Arguments::holds(std::string_view key) const {
  if (!args_.is_object()) return false;
  const auto found = args_.find(key);
  return found != args_.end() && !found->is_null();
}

std::vector<std::string> Arguments::read_strings(std::string_view key) const {
  const nlohmann::json& value = require(key);
  if (!value.is_array()) refuse(key, jr::invalid_type(value, "a sequence"));
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (const nlohmann::json& element : value) {
    // One wrong element refuses the whole list, under the list's key; an empty array gives an
    // empty vector.
    if (!element.is_string()) refuse(key, jr::invalid_type(element, "a string"));
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

matching::MatchPreferences Arguments::read_match_preferences_argument(std::string_view key) const {
  auto preferences = matching::read_match_preferences(require(key));
  if (!preferences) refuse(key, preferences.error().message);
  return *preferences;
}

std::vector<matching::TrackSelection> Arguments::read_track_selections_argument(
    std::string_view key) const {
  auto selections = matching::read_track_selections(require(key));
  if (!selections) refuse(key, selections.error().message);
  return std::move(selections).value();
}

backup::BackupMode Arguments::read_backup_mode(std::string_view key) const {
  auto mode = backup::read_backup_mode_argument(require(key));
  if (!mode) refuse(key, mode.error().message);
  return *mode;
}

std::unique_ptr<Channel> Arguments::read_channel(std::string_view key) const {
  const nlohmann::json& value = require(key);
  // The host decides what names a channel; a null result becomes a refusal, so callers can use the
  // returned pointer unchecked.
  auto channel = host_.channel(value);
  if (!channel) refuse(key, jr::invalid_type(value, "a channel"));
  return channel;
}

}  // namespace vaskel::app

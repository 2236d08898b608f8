// The wording of a JSON reader that refuses a value: the reasons that
// argument and record readers give when a page sends the wrong kind of value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vaskel::json_reading {

// What a value is, as the reasons name it: `string "12"`, `integer `5``,
// `floating point `12.0``, `boolean `true``, `null`, `sequence`, `map`.
std::string describe(const nlohmann::json& value);

std::string invalid_type(const nlohmann::json& value, std::string_view expected);
std::string invalid_value(const nlohmann::json& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
std::string unknown_variant(std::string_view value, std::string_view expected);

}  // namespace vaskel::json_reading

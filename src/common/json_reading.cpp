/*
 * Builds the reasons for refusing a JSON value: the type and value messages embed describe()'s
 * wording, the others take the caller's text directly.
 */
#include "common/json_reading.hpp"

#include "common/fill.hpp"

namespace vaskel::json_reading {

std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return fill_in("boolean `{}`", value.get<bool>() ? "true" : "false");
    case Type::number_integer:
    // The parser stores non-negative integers as unsigned and negative ones as signed; both read
    // as "integer".
    case Type::number_unsigned: return fill_in("integer `{}`", value.dump());
    case Type::number_float: return fill_in("floating point `{}`", value.dump());
    // dump() supplies the quotes and escapes, hence no backticks here. The replace handler matters
    // because the default one throws on invalid UTF-8.
    case Type::string: return fill_in("string {}", value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary: return "byte array";
    case Type::discarded: return "discarded value";
  }
  return "value";
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  // For the string "12" and expected "u32" this gives: invalid type: string "12", expected u32.
  return fill_in("invalid type: {}, expected {}", describe(value), expected);
}

std::string invalid_value(const nlohmann::json& value, std::string_view expected) {
  return fill_in("invalid value: {}, expected {}", describe(value), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fill_in("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view field) { return fill_in("missing field `{}`", field); }

std::string duplicate_field(std::string_view field) { return fill_in("duplicate field `{}`", field); }

std::string unknown_variant(std::string_view value, std::string_view expected) {
  // `expected` goes in without backticks, so any quoting must already be in it.
  return fill_in("unknown variant `{}`, expected {}", value, expected);
}

}  // namespace vaskel::json_reading

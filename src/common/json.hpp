// JSON as the backend writes it: records become ordered objects whose fields
// keep their declaration order, and answers are compact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vaskel {

using OrderedJson = nlohmann::ordered_json;

// Compact text of `value`: no spaces, no line breaks, and every double in the
// shortest decimal form that reads back as the same double (nlohmann's own
// writer is sometimes a digit longer), written with ".0" when it has no
// fraction, as nlohmann does. Non-finite doubles become null. Our texts are
// valid UTF-8 by construction (outside bytes pass through lossy_utf8 first);
// should one slip through, it is replaced rather than failing the answer.
// Nesting depth costs heap, not stack.
std::string compact_json(const OrderedJson& value);

// Pieces of that text, for records written straight to text rather than
// through a JSON value: a string (quoted and escaped) and a double.
void append_json_string(std::string& out, std::string_view text);
void append_json_double(std::string& out, double value);

// Two-space indent, no line feed after the last brace: the form of the JSON
// files the system writes (which hold no doubles).
inline std::string pretty_json(const OrderedJson& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// An optional field: its value, or null.
template <class T>
OrderedJson optional_json(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace vaskel

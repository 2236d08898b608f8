// JSON as the backend writes it: records become ordered objects whose fields
// keep their declaration order, and answers are compact.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <span>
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
// through a JSON value (a long list's JSON value would take several times
// its text): a string (quoted and escaped), a double, an integer, a
// boolean, an optional value or null, and an array of records, each by the
// append_json beside its type.
void append_json_string(std::string& out, std::string_view text);
void append_json_double(std::string& out, double value);

template <std::integral Integer>
  requires(!std::same_as<Integer, bool>)
void append_json_integer(std::string& out, Integer value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

inline void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

inline void append_json_or_null(std::string& out, const std::optional<std::string_view>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

inline void append_json_or_null(std::string& out, const std::optional<std::int64_t>& value) {
  if (value) {
    append_json_integer(out, *value);
  } else {
    out += "null";
  }
}

template <class Record>
void append_json_array(std::string& out, std::span<const Record> records) {
  out += '[';
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += ',';
    append_json(out, records[i]);
  }
  out += ']';
}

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

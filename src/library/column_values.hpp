// The strict readers of one column's value, shared by Statement and by the
// rows that a reader copies out of SQLite to read on another thread: an
// integer column accepts only INTEGER, a text column only TEXT of valid
// UTF-8, a blob column only BLOB or NULL. Anything else fails with
// "Invalid column type {} at index: {}, name: {}", or "Invalid UTF-8 text at
// index: {}, name: {}". `name()` gives the column's name; it is asked for
// only when a message needs it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "common/text.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

StorageClass storage_class_of(const ColumnValue& value);
Error column_type_error(StorageClass kind, int column, std::string_view name);
Error invalid_text_error(int column, std::string_view name);

template <class Name>
Result<std::int64_t> integer_value(const ColumnValue& value, int column, Name name) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  return column_type_error(storage_class_of(value), column, name());
}

// Valid while the value's bytes are.
template <class Name>
Result<std::string_view> text_value(const ColumnValue& value, int column, Name name) {
  const auto* text = std::get_if<SqlTextBytes>(&value);
  if (text == nullptr) return column_type_error(storage_class_of(value), column, name());
  if (!is_valid_utf8(text->bytes)) return invalid_text_error(column, name());
  return text->bytes;
}

template <class Name>
Result<std::optional<std::span<const std::uint8_t>>> optional_blob_value(const ColumnValue& value, int column,
                                                                          Name name) {
  using Bytes = std::optional<std::span<const std::uint8_t>>;
  if (std::holds_alternative<std::nullptr_t>(value)) return Bytes();
  if (const auto* blob = std::get_if<SqlBlobBytes>(&value)) return Bytes(blob->bytes);
  return column_type_error(storage_class_of(value), column, name());
}

}  // namespace vaskel::library

// The schema version of an Engine DJ database and the one rule that rests
// on it: only the tested schema may be edited.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "library/connection.hpp"

namespace vaskel::library {

inline constexpr std::string_view kEditableSchemaVersion = "3.0.2";

// "{major}.{minor}.{patch}" of the first Information row; none when the
// table, the row or an integer value is missing.
std::optional<std::string> read_schema_version(const Connection& connection);

// Exactly "3.0.2", byte for byte; an unreadable version is not.
bool is_editable_schema_version(const std::optional<std::string>& version);

}  // namespace vaskel::library

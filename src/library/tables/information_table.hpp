// The statements on Information, the one-row table of a database's own
// facts: the schema version it was made with and the library's UUID.
#pragma once

#include <string_view>

namespace vaskel::library {

inline constexpr char kInformationTable[] = "Information";

// The schema version of the first row, in three columns.
inline constexpr std::string_view kSchemaVersionSql =
    "SELECT schemaVersionMajor, schemaVersionMinor, schemaVersionPatch\n"
    "    FROM Information LIMIT 1";

inline constexpr std::string_view kLibraryUuidSql = "SELECT uuid FROM Information LIMIT 1";

}  // namespace vaskel::library

/*
 * Reads the version through a one-row query and compares it with the one editable version, turning
 * failures into none on the way.
 */
#include "library/schema_version.hpp"

#include "library/single_row.hpp"
#include "library/tables/information_table.hpp"

namespace vaskel::library {

std::optional<std::string> read_schema_version(const Connection& connection) {
  auto statement = Statement::prepare(connection, kSchemaVersionSql);
  if (!statement) return std::nullopt;
  auto version = query_row_schema_version(*statement);
  if (!version) return std::nullopt;
  return std::move(*version);
}

bool is_editable_schema_version(const std::optional<std::string>& version) {
  // The test for a value comes first, so none is never dereferenced.
  return version && *version == kEditableSchemaVersion;
}

}  // namespace vaskel::library

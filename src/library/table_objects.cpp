/*
 * Checks the schema in two passes over sqlite_master: first for views and virtual tables under the
 * names of library tables, then for generated columns in the real ones. The first finding becomes
 * the failure text and ends the check. A query that cannot be prepared or stepped counts as no
 * finding.
 */
#include "library/table_objects.hpp"

#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/schema_version.hpp"

namespace vaskel::library {

namespace {

// PerformanceData last, so that the version it is judged by is read only
// once Information is known to be a table.
constexpr std::string_view kNonTablesSql =
    "SELECT name, CASE type WHEN 'view' THEN 'view' ELSE 'virtual table' END FROM sqlite_master "
    "WHERE (type = 'view' OR (type = 'table' AND sql LIKE 'CREATE VIRTUAL%')) "
    "AND lower(name) IN ('track', 'information', 'performancedata', 'playlist', 'playlistentity') "
    "ORDER BY lower(name) = 'performancedata'";

constexpr std::string_view kGeneratedColumnsSql =
    "SELECT t.name, c.name FROM sqlite_master AS t, pragma_table_xinfo(t.name) AS c "
    "WHERE t.type = 'table' "
    "AND lower(t.name) IN ('track', 'information', 'performancedata', 'playlist', 'playlistentity') "
    "AND c.hidden <> 0";

bool is_engine_2_schema(const Connection& connection) {
  // A version that cannot be read counts as not 2.x, so the view is then refused. The dot in the
  // prefix keeps out a version such as "20.0.0".
  const std::optional<std::string> version = read_schema_version(connection);
  return version && version->starts_with("2.");
}

Result<void> check_non_tables(const Connection& connection, Statement& statement) {
  // A failed step ends the loop just as the last row does, and both lead to success.
  for (auto row = statement.step(); row && *row; row = statement.step()) {
    auto name = statement.text(0);
    auto kind = statement.text(1);
    if (!name || !kind) return {};
    // The version query is the last operand, so it runs only for a view named PerformanceData.
    const bool engine_view = *kind == "view" && equals_ascii_case_insensitive(*name, "PerformanceData") &&
                             is_engine_2_schema(connection);
    if (!engine_view) return fail(fill_in("{} is a {} where an Engine DJ library has a table.", *name, *kind));
  }
  return {};
}

Result<void> check_generated_columns(const Connection& connection) {
  auto statement = Statement::prepare(connection, kGeneratedColumnsSql);
  if (!statement) return {};
  // One row is enough, since the first generated column already decides the result.
  auto row = statement->step();
  if (!row || !*row) return {};
  auto table = statement->text(0);
  auto column = statement->text(1);
  if (!table || !column) return {};
  return fail(fill_in("{}.{} is a generated column where an Engine DJ library stores its values.", *table, *column));
}

}  // namespace

Result<void> check_read_objects(const Connection& connection) {
  // A schema that cannot be read now (a held database) is not asked again.
  auto non_tables = Statement::prepare(connection, kNonTablesSql);
  if (!non_tables) return {};
  // Goes first, so that a virtual table it finds is refused before the second query asks for that
  // table's columns.
  if (auto found = check_non_tables(connection, *non_tables); !found) return found;
  return check_generated_columns(connection);
}

}  // namespace vaskel::library

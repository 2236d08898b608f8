#include "library/table_objects.hpp"

#include "common/fill.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kNonTablesSql =
    "SELECT name, CASE type WHEN 'view' THEN 'view' ELSE 'virtual table' END FROM sqlite_master "
    "WHERE (type = 'view' OR (type = 'table' AND sql LIKE 'CREATE VIRTUAL%')) "
    "AND lower(name) IN ('track', 'information', 'performancedata', 'playlist', 'playlistentity')";

}  // namespace

Result<void> check_read_objects_are_tables(const Connection& connection) {
  auto statement = Statement::prepare(connection, kNonTablesSql);
  if (!statement) return {};
  auto row = statement->step();
  if (!row || !*row) return {};
  auto name = statement->text(0);
  auto type = statement->text(1);
  return fail(fill_in("{} is a {} where an Engine DJ library has a table.", name ? *name : std::string("?"),
                      type ? *type : std::string("?")));
}

}  // namespace vaskel::library

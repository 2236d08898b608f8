/*
 * Derives the loader's unordered catalog statement from kCatalogSql, splicing one column in before
 * its FROM and cutting it at its ORDER BY.
 */
#include "library/tables/track_table.hpp"

namespace vaskel::library {

namespace {

// NULL artist and path with a title present give 1 + 4 = 5.
constexpr std::string_view kNullKeysColumn =
    "(Track.artist IS NULL) + 2 * (Track.title IS NULL) + 4 * (Track.path IS NULL)";

}  // namespace

std::string catalog_in_table_order_sql() {
  const std::string_view sql = kCatalogSql;
  const std::size_t from = sql.find("FROM Track");
  const std::size_t order = sql.find("ORDER BY");
  return std::string(sql.substr(0, from)) + ", " + std::string(kNullKeysColumn) + " " +
         std::string(sql.substr(from, order - from));
}

}  // namespace vaskel::library

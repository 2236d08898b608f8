/*
 * Swaps a connection's page cache size for the lifetime of one object, reading the old size before
 * setting the new one.
 */
#include "library/page_cache.hpp"

#include <sqlite3.h>

#include <string>

#include "library/single_row.hpp"
#include "platform/free_memory.hpp"

namespace vaskel::library {

namespace {

void set_cache_size(const Connection& connection, std::int64_t size) {
  const std::string pragma = "PRAGMA cache_size = " + std::to_string(size);
  sqlite3_exec(connection.handle(), pragma.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

EnlargedPageCache::EnlargedPageCache(const Connection& connection) : connection_(connection) {
  if (const auto size = query_integer(connection, "PRAGMA cache_size")) earlier_size_ = *size;
  // A negative size counts kibibytes rather than pages.
  set_cache_size(connection, -kCatalogPageCacheKibibytes);
}

EnlargedPageCache::~EnlargedPageCache() {
  // The connection is held by reference and must still be open here. Shrinking comes first, so
  // that the freed pages can go back too.
  set_cache_size(connection_, earlier_size_);
  platform::return_free_memory();
}

}  // namespace vaskel::library

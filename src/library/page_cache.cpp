#include "library/page_cache.hpp"

#include <sqlite3.h>

#include <string>

namespace vaskel::library {

void enlarge_page_cache(const Connection& connection) {
  // A negative size counts kibibytes rather than pages.
  const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kCatalogPageCacheKibibytes);
  sqlite3_exec(connection.handle(), pragma.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace vaskel::library

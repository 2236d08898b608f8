// The page cache of the connection a catalog is read on: large enough that
// reading a large library's Track table in artist order, as the catalog
// statement does, takes each page from the file once rather than many
// times over through SQLite's default 2 MB.
#pragma once

#include "library/connection.hpp"

namespace vaskel::library {

// At most 64 MiB, taken only as pages are read: the Track and
// PerformanceData pages of a 100,000-track library take about 40 MB. The
// cache lives in memory only (never memory-mapped, which would turn a
// drive pulled mid-read into a crash). The playlist browser's statement
// gains nothing from it and keeps the default.
inline constexpr int kCatalogPageCacheKibibytes = 64 * 1024;

// Sets the connection's cache size; speed is all that depends on it. Call
// it once a statement has run on the connection: the setting needs the
// schema, which another program's lock could then make it wait for, and a
// failure is simply left to the statements that follow.
void enlarge_page_cache(const Connection& connection);

}  // namespace vaskel::library

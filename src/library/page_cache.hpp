// The page cache of the connection a catalog is read on: large enough that
// reading a large library's Track table in artist order, as the catalog
// statement does, takes each page from the file once rather than many
// times over through SQLite's default 2 MB.
#pragma once

#include <cstdint>

#include "library/connection.hpp"

namespace vaskel::library {

// At most 64 MiB, taken only as pages are read: the Track and
// PerformanceData pages of a 100,000-track library take about 40 MB. The
// cache lives in memory only (never memory-mapped, which would turn a
// drive pulled mid-read into a crash). The playlist browser's statement
// gains nothing from it and keeps the default.
inline constexpr int kCatalogPageCacheKibibytes = 64 * 1024;

// The larger cache while this lives; the size in force before comes back
// after it, SQLite frees the pages past that size and the process gives
// the freed memory back to the system, so that the matching and the rest of
// a preview do not hold the cache beside their own memory (freed pages
// alone stay resident: the pages were taken on several threads, whose
// memory the matching does not reuse).
// Create it once a statement has run on the connection: the setting needs
// the schema, which another program's lock could then make it wait for. A
// setting that fails is left to the statements that follow: only speed
// depends on it.
class EnlargedPageCache {
 public:
  explicit EnlargedPageCache(const Connection& connection);
  ~EnlargedPageCache();
  EnlargedPageCache(const EnlargedPageCache&) = delete;
  EnlargedPageCache& operator=(const EnlargedPageCache&) = delete;

 private:
  const Connection& connection_;
  // As PRAGMA cache_size gives it; SQLite's default (2,000 KiB) when it
  // could not be read.
  std::int64_t earlier_size_ = -2000;
};

}  // namespace vaskel::library

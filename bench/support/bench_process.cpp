/*
 * Maps large blocks apart before it touches SQLite, and prints SQLite's refusal to standard error
 * before it returns false.
 */
#include "support/bench_process.hpp"

#include <iostream>

#include "library/sqlite_setup.hpp"
#include "platform/free_memory.hpp"

namespace vaskel::bench {

bool prepare_bench_process() {
  platform::map_large_blocks_apart();
  auto configured = library::disable_sqlite_uri_names();
  if (!configured) std::cerr << configured.error().message << '\n';
  return configured.ok();
}

}  // namespace vaskel::bench

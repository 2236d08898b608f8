/*
 * Runs two process-wide settings in order; only the second, SQLite's, can report failure.
 */
#include "app/process_setup.hpp"

#include "library/sqlite_setup.hpp"
#include "platform/free_memory.hpp"

namespace vaskel::app {

Result<void> prepare_process() {
  platform::map_large_blocks_apart();
  return library::disable_sqlite_uri_names();
}

}  // namespace vaskel::app

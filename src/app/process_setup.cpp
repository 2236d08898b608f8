#include "app/process_setup.hpp"

#include "library/sqlite_setup.hpp"
#include "platform/free_memory.hpp"
#include "updates/http_client.hpp"

namespace vaskel::app {

Result<void> prepare_process() {
  platform::map_large_blocks_apart();
  if (auto configured = library::disable_sqlite_uri_names(); !configured) return configured;
  return updates::start_http_client();
}

}  // namespace vaskel::app

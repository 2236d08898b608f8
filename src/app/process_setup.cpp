#include "app/process_setup.hpp"

#include "library/sqlite_setup.hpp"
#include "updates/http_client.hpp"

namespace vaskel::app {

Result<void> prepare_process() {
  if (auto configured = library::disable_sqlite_uri_names(); !configured) return configured;
  return updates::start_http_client();
}

}  // namespace vaskel::app

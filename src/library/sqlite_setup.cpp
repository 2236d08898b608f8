/*
 * Sets SQLite's URI option to 0 for the whole process; with no connection to ask, a refusal's text
 * comes from sqlite3_errstr.
 */
#include "library/sqlite_setup.hpp"

#include <sqlite3.h>

#include "common/fill.hpp"

namespace vaskel::library {

Result<void> disable_sqlite_uri_names() {
  const int rc = sqlite3_config(SQLITE_CONFIG_URI, 0);
  if (rc != SQLITE_OK) {
    return fail(fill_in("Cannot configure SQLite: {}", sqlite3_errstr(rc)));
  }
  return {};
}

}  // namespace vaskel::library

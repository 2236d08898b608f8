/*
 * Builds paths below VASKEL_TEST_DATA_DIR without checking that they exist.
 */
#include "support/fixture_files.hpp"

#include <string>

namespace vaskel::testing {

namespace fs = std::filesystem;

fs::path engine_schema_dump(std::string_view version) {
  // Version "3.0.2" gives m.db-3.0.2.sql.
  return fs::path(VASKEL_TEST_DATA_DIR) / "engine-schemas" / ("m.db-" + std::string(version) + ".sql");
}

fs::path url_test_data() { return fs::path(VASKEL_TEST_DATA_DIR) / "wpt" / "urltestdata.json"; }

}  // namespace vaskel::testing

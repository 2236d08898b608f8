/*
 * Looks up the fixture folder anew on each call and builds the paths of fixture files below it,
 * without checking that those files exist.
 */
#include "support/shared_fixtures.hpp"

#include <cstdlib>
#include <string>

namespace vaskel::testing {

namespace fs = std::filesystem;

std::optional<fs::path> shared_dir() {
  const char* configured = std::getenv("VASKEL_SHARED_DIR");
  // An empty variable counts as unset and gives way to the compiled-in default.
  const fs::path dir = configured && *configured ? fs::path(configured) : fs::path(VASKEL_DEFAULT_SHARED_DIR);
  // With an error code, a folder that cannot be examined gives none instead of an exception.
  std::error_code error;
  if (!fs::is_directory(dir / "fixtures", error)) return std::nullopt;
  return dir;
}

fs::path engine_schema_dump(std::string_view version) {
  const auto dir = shared_dir();
  return dir ? *dir / "fixtures" / "engine-schemas" / ("m.db-" + std::string(version) + ".sql")
             : fs::path();
}

fs::path url_test_data() {
  const auto dir = shared_dir();
  return dir ? *dir / "fixtures" / "wpt" / "urltestdata.json" : fs::path();
}

}  // namespace vaskel::testing

// The shared fixtures that live beside the checkout (../shared) or where
// VASKEL_SHARED_DIR points: real Engine DJ schema dumps and URL test data.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace vaskel::testing {

// The shared folder, or none when it is absent.
std::optional<std::filesystem::path> shared_dir();

// fixtures/engine-schemas/m.db-<version>.sql below the shared folder.
std::filesystem::path engine_schema_dump(std::string_view version);

// fixtures/wpt/urltestdata.json below the shared folder: the URL parsing
// cases of the web-platform-tests project.
std::filesystem::path url_test_data();

}  // namespace vaskel::testing

// Skips the calling test, with a message saying why, when the shared
// fixtures are absent.
#define VASKEL_REQUIRE_SHARED_FIXTURES()                                              \
  do {                                                                                \
    if (!::vaskel::testing::shared_dir()) {                                           \
      GTEST_SKIP() << "shared fixtures not found: put ../shared beside the checkout " \
                      "or set VASKEL_SHARED_DIR";                                     \
    }                                                                                 \
  } while (false)

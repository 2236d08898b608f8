// The data files the tests carry in tests/data: Engine DJ's own empty
// library databases as SQL dumps, and the URL parsing cases of the
// web-platform-tests project.
#pragma once

#include <filesystem>
#include <string_view>

namespace vaskel::testing {

// tests/data/engine-schemas/m.db-<version>.sql
std::filesystem::path engine_schema_dump(std::string_view version);

// tests/data/wpt/urltestdata.json
std::filesystem::path url_test_data();

}  // namespace vaskel::testing

// The bridge harness page (ui/harness), embedded like the product's page,
// for the tests of the shell and the loopback test bridge.
#pragma once

#include "shell/asset_table.hpp"

namespace vaskel::testing {

shell::EmbeddedAssetTable harness_assets();

}  // namespace vaskel::testing

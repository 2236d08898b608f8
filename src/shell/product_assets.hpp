// The page of Vaskel, built from ui/ and embedded by the build.
#pragma once

#include "shell/asset_table.hpp"

namespace vaskel::shell {

EmbeddedAssetTable product_assets();

}  // namespace vaskel::shell

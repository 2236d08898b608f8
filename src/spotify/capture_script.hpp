// The capture script (capture_script.js beside this header), compiled into
// the program unchanged. The capture window has the web view run it at the
// start of every document of its top frame.
#pragma once

#include <string_view>

namespace vaskel::spotify {

std::string_view capture_script();

}  // namespace vaskel::spotify

// The PNG files of icons/, compiled into the program by the build.
#pragma once

#include <span>
#include <vector>

namespace vaskel::shell {

std::vector<std::span<const unsigned char>> icon_images();

}  // namespace vaskel::shell

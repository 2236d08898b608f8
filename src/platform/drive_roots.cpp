#include "platform/drive_roots.hpp"

#include <fstream>
#include <sstream>

#include "platform/mountinfo.hpp"

namespace vaskel::platform {

std::vector<std::filesystem::path> MountedMediaRoots::candidate_roots() {
  std::ifstream in(mountinfo_, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return removable_media_roots(parse_mountinfo(text.str()));
}

}  // namespace vaskel::platform

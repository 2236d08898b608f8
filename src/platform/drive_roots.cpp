/*
 * Filters the mount table for removable media, keeping no result between calls.
 */
#include "platform/drive_roots.hpp"

#include "platform/mountinfo.hpp"

namespace vaskel::platform {

std::vector<std::filesystem::path> MountedMediaRoots::candidate_roots() {
  return removable_media_roots(read_mountinfo(mountinfo_));
}

}  // namespace vaskel::platform

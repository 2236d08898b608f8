// The candidate drive roots that drive detection looks at. On this platform
// they are the mount points of removable media; tests and tools give their
// own folders instead.
#pragma once

#include <filesystem>
#include <vector>

namespace vaskel::platform {

class DriveRoots {
 public:
  virtual ~DriveRoots() = default;
  // The roots in the order the user sees them. Never fails: a source that
  // cannot be read gives no roots.
  virtual std::vector<std::filesystem::path> candidate_roots() = 0;
};

// The removable-media mount points of a mountinfo file, read anew on every
// call.
class MountedMediaRoots final : public DriveRoots {
 public:
  explicit MountedMediaRoots(std::filesystem::path mountinfo = "/proc/self/mountinfo")
      : mountinfo_(std::move(mountinfo)) {}
  std::vector<std::filesystem::path> candidate_roots() override;

 private:
  std::filesystem::path mountinfo_;
};

// A fixed list of folders, in the given order.
class FixedDriveRoots final : public DriveRoots {
 public:
  FixedDriveRoots() = default;
  explicit FixedDriveRoots(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}
  std::vector<std::filesystem::path> candidate_roots() override { return roots_; }
  void set(std::vector<std::filesystem::path> roots) { roots_ = std::move(roots); }

 private:
  std::vector<std::filesystem::path> roots_;
};

}  // namespace vaskel::platform

// The mount table of the running process (/proc/self/mountinfo) and the
// choice of the mount points that stand for removable drives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::platform {

struct MountEntry {
  std::filesystem::path mount_point;  // escapes such as \040 decoded
  std::string type;                   // "vfat", "exfat", "fuseblk", "nfs4", ...
  std::string source;                 // "/dev/sdb1", "server:/export", "tmpfs", ...
  bool operator==(const MountEntry&) const = default;
};

// The entries of a mountinfo text; lines that do not have its shape are
// skipped.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// The entries of a mountinfo file, read anew; none when it cannot be read.
std::vector<MountEntry> read_mountinfo(const std::filesystem::path& file = "/proc/self/mountinfo");

// The kernel's octal escapes (\040 space, \011 tab, \012 line feed, \134
// backslash) decoded; any other backslash stays as it is.
std::string decode_mount_escapes(std::string_view field);

// Mount points strictly below /media/, /run/media/ or /mnt/ whose source is
// a block device: pseudo file systems have none, and network ones (whose
// stat can hang on a lost server) name a host instead. Each once, in byte
// order.
std::vector<std::filesystem::path> removable_media_roots(const std::vector<MountEntry>& entries);

}  // namespace vaskel::platform

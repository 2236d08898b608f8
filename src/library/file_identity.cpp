/*
 * Reduces a path or an open descriptor to the same device and inode pair through stat, so both
 * compare by value.
 */
#include "library/file_identity.hpp"

#include <system_error>

namespace vaskel::library {

std::optional<FileIdentity> regular_file_identity(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> identify_file(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return regular_file_identity(status);
}

bool open_in_this_process(const FileIdentity& file) {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    // A pipe, socket or folder yields none, which never equals `file`.
    if (identify_file(it->path()) == file) return true;
  }
  // Also reached when the listing fails, at its start or midway.
  return false;
}

}  // namespace vaskel::library

#include "library/write_access.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vaskel::library {

namespace {

enum class Access { Granted, ReadOnlyDrive, Denied };

// With the effective ids, as the open of a write would be judged.
Access access_for(const std::filesystem::path& path, int mode) {
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return Access::Granted;
  if (errno == EROFS) return Access::ReadOnlyDrive;
  if (errno == EACCES || errno == EPERM) return Access::Denied;
  return Access::Granted;
}

constexpr std::string_view kReadOnlyDrive = "the drive holding the library is write-protected or mounted read-only";

}  // namespace

std::optional<std::string> why_unwritable(const std::filesystem::path& database_folder,
                                          const std::optional<std::filesystem::path>& main_database) {
  switch (access_for(database_folder, W_OK | X_OK)) {
    case Access::ReadOnlyDrive: return std::string(kReadOnlyDrive);
    case Access::Denied: return std::string("this user may not create files in its folder Database2");
    case Access::Granted: break;
  }
  if (!main_database) return std::nullopt;
  switch (access_for(*main_database, W_OK)) {
    case Access::ReadOnlyDrive: return std::string(kReadOnlyDrive);
    case Access::Denied: return std::string("this user may not change it");
    case Access::Granted: break;
  }
  return std::nullopt;
}

}  // namespace vaskel::library

#include "platform/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <string>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"

namespace vaskel::platform {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// 0 when the folder exists afterwards (made now or before), else the errno.
// Missing parents are made private too, as the desktop's base-directory
// convention asks of its folders.
int make_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  const fs::path parent = path.parent_path();
  if (parent.empty() || parent == path) return ENOENT;
  if (const int failure = make_folder(parent); failure != 0) return failure;
  if (::mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST) return 0;
  return errno;
}

bool is_symbolic_link(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

Result<PrivateFolder> PrivateFolder::open(const fs::path& path) {
  if (const int failure = make_folder(path); failure != 0) return fail(os_error_text(failure));

  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    const int failure = errno;
    // A link fails as ELOOP, or as ENOTDIR with O_DIRECTORY; say what it is.
    if (is_symbolic_link(path)) {
      return fail(fill_in("{} is a symbolic link", path_text(path)));
    }
    return fail(os_error_text(failure));
  }
  // Checked on the open descriptor, so the folder judged is the folder used.
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return fail(os_error_text(errno));
  if (status.st_uid != ::geteuid()) {
    return fail(fill_in("{} belongs to another user", path_text(path)));
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return fail(fill_in("{} can be changed by other users", path_text(path)));
  }
  return PrivateFolder(path, std::move(fd));
}

Result<void> PrivateFolder::create_file(std::string_view name, std::string_view bytes) const {
  assert(!name.empty() && name.find('/') == std::string_view::npos);
  const std::string name_text(name);
  UniqueFd file(::openat(fd_.get(), name_text.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
  if (!file.valid()) return fail(os_error_text(errno));
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (const int failure = file.close(); failure != 0) return fail(os_error_text(failure));
  return {};
}

}  // namespace vaskel::platform

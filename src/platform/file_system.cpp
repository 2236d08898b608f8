/*
 * Makes the POSIX calls behind the interface and turns each failure into an error value carrying
 * its errno. Path-taking methods refuse an empty path or one with a NUL before they reach the
 * system. Descriptors opened here sit in a UniqueFd from the start, so an early return closes
 * them, and a successful open hands that ownership to the caller. Reads, writes and syncs then
 * work on a plain descriptor number that stays the caller's. Folder listings keep their open
 * folder in a reader object that next() advances one entry at a time.
 */
#include "platform/file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>  // renameat2, RENAME_NOREPLACE
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vaskel::platform {

namespace {

namespace fs = std::filesystem;

// A path holding a NUL would reach the system cut short at it, naming
// another file: refused before any call.
bool names_no_file(const fs::path& path) {
  // The path's own string knows its full length, so the search sees past a NUL where c_str() would
  // seem to end.
  return path.empty() || path.native().find('\0') != std::string::npos;
}

// Must come straight after the failed call, since any later call may overwrite errno. In a return
// statement the value is taken before local descriptors are closed, so their closing cannot change
// it.
OsError last_error() { return OsError{errno}; }

// SymbolicLink can only come out of a mode read without following links: stat and fstat report the
// target's mode instead.
FileType type_of(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Directory;
  if (S_ISLNK(mode)) return FileType::SymbolicLink;
  return FileType::Other;
}

FileStatus status_of(const struct stat& info) {
  return {type_of(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

// Owns the open folder stream and closes it once; a copy would close the same stream twice, hence
// no copying.
class SystemDirectoryReader final : public DirectoryReader {
 public:
  explicit SystemDirectoryReader(DIR* folder) : folder_(folder) {}
  ~SystemDirectoryReader() override { ::closedir(folder_); }
  SystemDirectoryReader(const SystemDirectoryReader&) = delete;
  SystemDirectoryReader& operator=(const SystemDirectoryReader&) = delete;

  OsResult<std::optional<DirectoryEntry>> next() override {
    for (;;) {
      // readdir returns null both at the end and on failure, and leaves errno alone at the end.
      // Only a zero set before each call tells the two apart.
      errno = 0;
      const dirent* entry = ::readdir(folder_);
      if (entry == nullptr) {
        if (errno != 0) return last_error();
        return std::optional<DirectoryEntry>();
      }
      // This view points into the entry's buffer, which the next readdir may overwrite; the entry
      // returned below holds its own copy as a path.
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      auto type = type_from_listing(entry);
      if (!type) return type.error();
      return std::optional<DirectoryEntry>(DirectoryEntry{fs::path(name), *type});
    }
  }

 private:
  // The listing's own type where the file system gives one, else lstat.
  OsResult<FileType> type_from_listing(const dirent* entry) const {
    // Pipes, sockets and devices become Other without a further call; only DT_UNKNOWN goes on to
    // the lookup below.
    switch (entry->d_type) {
      case DT_REG: return FileType::Regular;
      case DT_DIR: return FileType::Directory;
      case DT_LNK: return FileType::SymbolicLink;
      case DT_UNKNOWN: break;
      default: return FileType::Other;
    }
    struct stat info {};
    // Looked up relative to the open folder, so the name needs no path in front and still resolves
    // if the folder is renamed during the listing.
    if (::fstatat(::dirfd(folder_), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return last_error();
    }
    return type_of(info.st_mode);
  }

  DIR* folder_;
};

}  // namespace

OsResult<fs::path> SystemFileSystem::canonical(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  // Given a null buffer, realpath allocates the result with malloc, so it must go back through
  // free.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return last_error();
  fs::path result(resolved);
  std::free(resolved);
  return result;
}

OsResult<FileStatus> SystemFileSystem::status(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return last_error();
  return status_of(info);
}

OsResult<FileStatus> SystemFileSystem::link_status(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return last_error();
  return status_of(info);
}

OsResult<void> SystemFileSystem::make_directory(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  if (::mkdir(path.c_str(), 0777) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::rename(const fs::path& from, const fs::path& to) {
  if (names_no_file(from) || names_no_file(to)) return OsError{ENOENT};
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::rename_no_replace(const fs::path& from, const fs::path& to) {
  if (names_no_file(from) || names_no_file(to)) return OsError{ENOENT};
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Only EINVAL leads to the fallback; EEXIST and the rest are final answers. EINVAL also comes
  // from moving a folder into itself, which the plain rename below then reports again.
  if (errno != EINVAL) return last_error();
  // Some FUSE file systems (ntfs-3g, exfat-fuse) refuse the flag itself.
  // There, the name is looked at first: the gap before the plain rename is
  // only as wide as two calls on a drive no other program of ours writes.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return OsError{EEXIST};
  // Only ENOENT shows that the name is free. Any other failure leaves that unknown, so nothing is
  // renamed.
  if (errno != ENOENT) return last_error();
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::remove_file(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::remove_directory(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  if (::rmdir(path.c_str()) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::remove_all(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  std::error_code error;
  // The overload taking an error code reports failures there instead of throwing a filesystem
  // error, and its value is the errno.
  fs::remove_all(path, error);
  if (error) return OsError{error.value()};
  return {};
}

OsResult<std::unique_ptr<DirectoryReader>> SystemFileSystem::open_directory(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return last_error();
  return std::unique_ptr<DirectoryReader>(std::make_unique<SystemDirectoryReader>(folder));
}

OsResult<UniqueFd> SystemFileSystem::open_file(const fs::path& path, OpenMode mode) {
  if (names_no_file(path)) return OsError{ENOENT};
  switch (mode) {
    case OpenMode::ReadRegular: {
      // The size measured by the open is dropped here; callers who need it use open_regular_file
      // directly.
      auto file = open_regular_file(path);
      if (!file) return file.error();
      return std::move(file->fd);
    }
    case OpenMode::CreateExclusive: {
      // O_EXCL makes an existing name fail, even a dangling link, and O_CLOEXEC keeps the
      // descriptor out of programs this process starts.
      UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!fd.valid()) return last_error();
      return fd;
    }
  }
  // Reached only by a mode value that is none of the enumerators.
  return OsError{EINVAL};
}

OsResult<RegularFile> SystemFileSystem::open_regular_file(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  // O_NONBLOCK lets the open of a named pipe without a writer return at once, to be turned away by
  // the type check; O_NOCTTY keeps a terminal from becoming the controlling one.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return last_error();
  struct stat info {};
  // Asked of the descriptor, not the path, so the type and size belong to the file actually opened
  // even if the name has changed hands since.
  if (::fstat(fd.get(), &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return OsError{EISDIR};
  if (!S_ISREG(info.st_mode)) return OsError{EINVAL};
  // Regular files never block; the flag only served the open.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  // F_SETFL replaces the changeable status flags together, so the current ones are read first and
  // passed back without O_NONBLOCK.
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
  return RegularFile{std::move(fd), static_cast<std::uint64_t>(info.st_size)};
}

OsResult<std::size_t> SystemFileSystem::read(int fd, std::span<std::byte> buffer) {
  // Repeats only when a signal interrupted the call before any byte arrived. A short count is
  // returned as it is, so a caller wanting a full buffer must call again.
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return last_error();
  }
}

OsResult<void> SystemFileSystem::write_at(int fd, std::uint64_t offset, std::span<const std::byte> bytes) {
  // A write may take only part: of 10 bytes at offset 100, if 4 go out, the next round writes the
  // remaining 6 at 104. Empty input makes no call and succeeds. The file's own position is not
  // moved.
  while (!bytes.empty()) {
    const ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (count == 0) return OsError{EIO};  // no progress: never loop on it
    bytes = bytes.subspan(static_cast<std::size_t>(count));
    offset += static_cast<std::uint64_t>(count);
  }
  return {};
}

OsResult<void> SystemFileSystem::sync(int fd) {
  if (::fsync(fd) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::sync_directory(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  // A folder can only be opened for reading, which is enough for fsync; O_DIRECTORY makes anything
  // else fail with ENOTDIR.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return last_error();
  if (::fsync(fd.get()) != 0) return last_error();
  return {};
}

OsResult<void> SystemFileSystem::sync_file_system(const fs::path& path) {
  if (names_no_file(path)) return OsError{ENOENT};
  // Any descriptor on the file system would serve syncfs; with O_DIRECTORY the path must be a
  // folder.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return last_error();
  if (::syncfs(fd.get()) != 0) return last_error();
  return {};
}

}  // namespace vaskel::platform

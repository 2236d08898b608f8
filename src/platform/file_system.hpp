// The file system as the backup and restore code sees it: the few POSIX
// calls they make, behind one interface, so that tests can make any one of
// them fail (running as root, chmod makes nothing fail) or change the disk
// at the moment it runs. SystemFileSystem makes the real calls;
// FaultyFileSystem (faulty_file_system.hpp) wraps it for tests.
//
// Every call reports the errno of its failure. Nothing here throws, keeps
// state between calls or follows a symbolic link unless it says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "platform/os_result.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::platform {

enum class FileType { Regular, Directory, SymbolicLink, Other };

struct FileStatus {
  FileType type = FileType::Other;
  std::uint64_t size = 0;  // bytes; meaningful for regular files
  bool operator==(const FileStatus&) const = default;
};

struct DirectoryEntry {
  std::filesystem::path name;  // one component, the bytes the file system gave
  FileType type = FileType::Other;  // of the entry itself: a link is a link
  bool operator==(const DirectoryEntry&) const = default;
};

// The entries of one open folder, in the order the file system gives them,
// without "." and "..". Closed when dropped.
class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // The next entry, none after the last, or the failure of reading on.
  virtual OsResult<std::optional<DirectoryEntry>> next() = 0;
};

enum class OpenMode {
  // For reading, links followed. Only a regular file opens: a folder fails
  // with EISDIR and anything else with EINVAL, and opening never waits (a
  // named pipe would block a plain open).
  ReadRegular,
  // For writing, mode 0666 before the umask. The name must not exist yet,
  // not even as a link (EEXIST).
  CreateExclusive,
};

// A file opened for reading, with its size as the open measured it.
struct RegularFile {
  UniqueFd fd;
  std::uint64_t size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Absolute, every link resolved; the path must exist (realpath).
  virtual OsResult<std::filesystem::path> canonical(const std::filesystem::path& path) = 0;
  // Links followed (stat).
  virtual OsResult<FileStatus> status(const std::filesystem::path& path) = 0;
  // Of the entry itself (lstat).
  virtual OsResult<FileStatus> link_status(const std::filesystem::path& path) = 0;
  // One level, mode 0777 before the umask; EEXIST when anything is there.
  virtual OsResult<void> make_directory(const std::filesystem::path& path) = 0;
  // rename(2): an existing file at `to` is replaced in one step.
  virtual OsResult<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // A rename that never replaces: EEXIST when anything is at `to`, an empty
  // folder or a dangling link included (renameat2 with RENAME_NOREPLACE).
  virtual OsResult<void> rename_no_replace(const std::filesystem::path& from,
                                           const std::filesystem::path& to) = 0;
  // unlink(2): a folder fails with EISDIR; a link goes, not its target.
  virtual OsResult<void> remove_file(const std::filesystem::path& path) = 0;
  // rmdir(2): only an empty folder goes (ENOTEMPTY otherwise).
  virtual OsResult<void> remove_directory(const std::filesystem::path& path) = 0;
  // The entry and, for a folder, everything inside; links are removed, never
  // followed. Nothing at the path is no failure.
  virtual OsResult<void> remove_all(const std::filesystem::path& path) = 0;
  virtual OsResult<std::unique_ptr<DirectoryReader>> open_directory(const std::filesystem::path& path) = 0;
  virtual OsResult<UniqueFd> open_file(const std::filesystem::path& path, OpenMode mode) = 0;
  // open_file with OpenMode::ReadRegular, and the size the open's own
  // check of the file found: a file copied whole is measured once, by the
  // descriptor it is read through.
  virtual OsResult<RegularFile> open_regular_file(const std::filesystem::path& path) = 0;
  // Up to buffer.size() bytes from the file's position; 0 at its end.
  virtual OsResult<std::size_t> read(int fd, std::span<std::byte> buffer) = 0;
  // All of `bytes` at `offset` (pwrite, repeated until done).
  virtual OsResult<void> write_at(int fd, std::uint64_t offset, std::span<const std::byte> bytes) = 0;
  // fsync(2) of an open file.
  virtual OsResult<void> sync(int fd) = 0;
  // fsync(2) of a folder, which makes the names made or renamed in it last.
  virtual OsResult<void> sync_directory(const std::filesystem::path& path) = 0;
  // syncfs(2) of the file system that holds `path`: everything written or
  // renamed on it reaches the disk, however many files that was.
  virtual OsResult<void> sync_file_system(const std::filesystem::path& path) = 0;
};

class SystemFileSystem final : public FileSystem {
 public:
  OsResult<std::filesystem::path> canonical(const std::filesystem::path& path) override;
  OsResult<FileStatus> status(const std::filesystem::path& path) override;
  OsResult<FileStatus> link_status(const std::filesystem::path& path) override;
  OsResult<void> make_directory(const std::filesystem::path& path) override;
  OsResult<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  OsResult<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  OsResult<void> remove_file(const std::filesystem::path& path) override;
  OsResult<void> remove_directory(const std::filesystem::path& path) override;
  OsResult<void> remove_all(const std::filesystem::path& path) override;
  OsResult<std::unique_ptr<DirectoryReader>> open_directory(const std::filesystem::path& path) override;
  OsResult<UniqueFd> open_file(const std::filesystem::path& path, OpenMode mode) override;
  OsResult<RegularFile> open_regular_file(const std::filesystem::path& path) override;
  OsResult<std::size_t> read(int fd, std::span<std::byte> buffer) override;
  OsResult<void> write_at(int fd, std::uint64_t offset, std::span<const std::byte> bytes) override;
  OsResult<void> sync(int fd) override;
  OsResult<void> sync_directory(const std::filesystem::path& path) override;
  OsResult<void> sync_file_system(const std::filesystem::path& path) override;
};

}  // namespace vaskel::platform

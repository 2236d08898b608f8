/*
 * Wraps a real file system: every override first asks intercept, which logs the call, counts it
 * against the armed faults and returns an errno or 0, and only on 0 does the call go through.
 * Opening a file notes its path under the descriptor, so later calls that carry just a descriptor
 * can still be matched by path. Opened folders come back in a reader that reports to the same
 * intercept, so all calls share one log and one set of faults.
 */
#include "platform/faulty_file_system.hpp"

namespace vaskel::platform {

namespace {

namespace fs = std::filesystem;

// Holds a reference to the file system that made it, so it must not outlive that object. Each
// next() counts as a call, one that yields no entry included.
class FaultyDirectoryReader final : public DirectoryReader {
 public:
  FaultyDirectoryReader(FaultyFileSystem& owner, fs::path folder, std::unique_ptr<DirectoryReader> real)
      : owner_(owner), folder_(std::move(folder)), real_(std::move(real)) {}

  OsResult<std::optional<DirectoryEntry>> next() override {
    if (const int error = owner_.intercept(FileOperation::ReadDirectory, folder_)) return OsError{error};
    return real_->next();
  }

 private:
  FaultyFileSystem& owner_;
  fs::path folder_;
  std::unique_ptr<DirectoryReader> real_;
};

}  // namespace

int FaultyFileSystem::intercept(FileOperation operation, const fs::path& path) {
  // Logged before any hook runs, so the log also holds calls that are then made to fail.
  calls_.emplace_back(operation, path);
  int error = 0;
  for (Armed& armed : faults_) {
    const Fault& fault = armed.fault;
    // Paths are compared as spelled, without resolving them: a fault on /a/b is not met by a call
    // naming /a/./b.
    if (fault.operation != operation || (fault.path && *fault.path != path)) continue;
    // With occurrence 2, the first matching call raises seen to 1 and passes, the second reaches 2
    // and fires, the third makes it 3 and passes again. A fault thus fires once.
    if (++armed.seen != fault.occurrence) continue;
    if (fault.before) fault.before();
    // The loop goes on after an error is found, so later faults still count this call and run
    // their hooks.
    if (error == 0) error = fault.error;
  }
  return error;
}

// Entries are overwritten but never erased. A descriptor not opened here gives an empty path,
// which a fault without a path still matches.
fs::path FaultyFileSystem::opened_as(int fd) const {
  const auto found = open_files_.find(fd);
  return found == open_files_.end() ? fs::path() : found->second;
}

OsResult<fs::path> FaultyFileSystem::canonical(const fs::path& path) {
  if (const int error = intercept(FileOperation::Canonical, path)) return OsError{error};
  return real_.canonical(path);
}

OsResult<FileStatus> FaultyFileSystem::status(const fs::path& path) {
  if (const int error = intercept(FileOperation::Status, path)) return OsError{error};
  return real_.status(path);
}

OsResult<FileStatus> FaultyFileSystem::link_status(const fs::path& path) {
  if (const int error = intercept(FileOperation::LinkStatus, path)) return OsError{error};
  return real_.link_status(path);
}

OsResult<void> FaultyFileSystem::make_directory(const fs::path& path) {
  if (const int error = intercept(FileOperation::MakeDirectory, path)) return OsError{error};
  return real_.make_directory(path);
}

OsResult<void> FaultyFileSystem::rename(const fs::path& from, const fs::path& to) {
  if (const int error = intercept(FileOperation::Rename, from)) return OsError{error};
  return real_.rename(from, to);
}

// Shares its count with rename: after one rename of a source, this call on the same source is the
// second.
OsResult<void> FaultyFileSystem::rename_no_replace(const fs::path& from, const fs::path& to) {
  if (const int error = intercept(FileOperation::Rename, from)) return OsError{error};
  return real_.rename_no_replace(from, to);
}

OsResult<void> FaultyFileSystem::remove_file(const fs::path& path) {
  if (const int error = intercept(FileOperation::RemoveFile, path)) return OsError{error};
  return real_.remove_file(path);
}

OsResult<void> FaultyFileSystem::remove_directory(const fs::path& path) {
  if (const int error = intercept(FileOperation::RemoveDirectory, path)) return OsError{error};
  return real_.remove_directory(path);
}

// Counts as one call, however many entries the real file system removes beneath the path.
OsResult<void> FaultyFileSystem::remove_all(const fs::path& path) {
  if (const int error = intercept(FileOperation::RemoveAll, path)) return OsError{error};
  return real_.remove_all(path);
}

OsResult<std::unique_ptr<DirectoryReader>> FaultyFileSystem::open_directory(const fs::path& path) {
  if (const int error = intercept(FileOperation::OpenDirectory, path)) return OsError{error};
  auto reader = real_.open_directory(path);
  if (!reader) return reader.error();
  return std::unique_ptr<DirectoryReader>(
      std::make_unique<FaultyDirectoryReader>(*this, path, std::move(reader).value()));
}

OsResult<UniqueFd> FaultyFileSystem::open_file(const fs::path& path, OpenMode mode) {
  if (const int error = intercept(FileOperation::OpenFile, path)) return OsError{error};
  auto fd = real_.open_file(path, mode);
  // A number the system hands out again later simply takes the new path.
  if (fd) open_files_[fd->get()] = path;
  return fd;
}

OsResult<RegularFile> FaultyFileSystem::open_regular_file(const fs::path& path) {
  if (const int error = intercept(FileOperation::OpenFile, path)) return OsError{error};
  auto file = real_.open_regular_file(path);
  if (file) open_files_[file->fd.get()] = path;
  return file;
}

OsResult<std::size_t> FaultyFileSystem::read(int fd, std::span<std::byte> buffer) {
  if (const int error = intercept(FileOperation::Read, opened_as(fd))) return OsError{error};
  return real_.read(fd, buffer);
}

OsResult<void> FaultyFileSystem::write_at(int fd, std::uint64_t offset, std::span<const std::byte> bytes) {
  if (const int error = intercept(FileOperation::WriteAt, opened_as(fd))) return OsError{error};
  return real_.write_at(fd, offset, bytes);
}

OsResult<void> FaultyFileSystem::sync(int fd) {
  if (const int error = intercept(FileOperation::Sync, opened_as(fd))) return OsError{error};
  return real_.sync(fd);
}

OsResult<void> FaultyFileSystem::sync_directory(const fs::path& path) {
  if (const int error = intercept(FileOperation::SyncDirectory, path)) return OsError{error};
  return real_.sync_directory(path);
}

OsResult<void> FaultyFileSystem::sync_file_system(const fs::path& path) {
  if (const int error = intercept(FileOperation::SyncFileSystem, path)) return OsError{error};
  return real_.sync_file_system(path);
}

}  // namespace vaskel::platform

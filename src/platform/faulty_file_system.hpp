// A file system for tests that passes every call to another one, except the
// calls a test has picked: the k-th call of one operation (on one path, or
// on any) fails with a chosen errno, or first runs a hook that changes the
// disk at that very moment (or ends a forked child to act out a crash).
// Used from one thread at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_system.hpp"

namespace vaskel::platform {

enum class FileOperation {
  Canonical,
  Status,
  LinkStatus,
  MakeDirectory,
  Rename,         // rename and rename_no_replace alike; the path is the source
  RemoveFile,
  RemoveDirectory,
  RemoveAll,
  OpenDirectory,
  ReadDirectory,  // one next() of a reader; its path is the folder's
  OpenFile,       // open_file and open_regular_file alike
  Read,           // the path the file was opened by
  WriteAt,        // the path the file was opened by
  Sync,           // the path the file was opened by
  SyncDirectory,
  SyncFileSystem,
};

class FaultyFileSystem final : public FileSystem {
 public:
  struct Fault {
    FileOperation operation = FileOperation::OpenFile;
    // The path the call names (a rename's source); none matches any path.
    std::optional<std::filesystem::path> path;
    int occurrence = 1;  // the k-th matching call, counting from 1
    int error = 0;       // fail with this errno instead of making the call; 0 makes it
    std::function<void()> before;  // runs first, when set
  };

  explicit FaultyFileSystem(FileSystem& real) : real_(real) {}

  void add(Fault fault) { faults_.push_back({std::move(fault), 0}); }
  // Every call so far, in order, with the path it named.
  const std::vector<std::pair<FileOperation, std::filesystem::path>>& calls() const { return calls_; }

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

  // Records the call and applies every fault whose turn it is: their hooks
  // run in the order added, and the first errno among them fails the call
  // (0: make it). Public for the folder readers it hands out.
  int intercept(FileOperation operation, const std::filesystem::path& path);

 private:
  struct Armed {
    Fault fault;
    int seen;  // matching calls so far
  };

  std::filesystem::path opened_as(int fd) const;

  FileSystem& real_;
  std::vector<Armed> faults_;
  std::vector<std::pair<FileOperation, std::filesystem::path>> calls_;
  std::map<int, std::filesystem::path> open_files_;  // descriptors this double handed out
};

}  // namespace vaskel::platform

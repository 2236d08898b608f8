// A file that takes its name only once it is whole: written under a name of
// its own in the destination's folder, synced, and renamed over the
// destination in one step, the folder synced afterwards so that the new name
// lasts. Until the rename the destination keeps its old file byte for byte
// (or stays absent), whatever fails; a failed or abandoned replacement
// removes its file, and only a crash can leave it behind.
#pragma once

#include <filesystem>
#include <utility>

#include "platform/file_system.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::platform {

class ReplacementFile {
 public:
  // Creates the file at `path` exclusively: never over anything, never
  // through a link.
  static OsResult<ReplacementFile> create(FileSystem& files, std::filesystem::path path);
  // Creates a file of a fresh name (".vaskel-XXXXXX.partial", the X random)
  // exclusively in the folder of `destination`, trying other names while
  // one is taken.
  static OsResult<ReplacementFile> create_beside(FileSystem& files, const std::filesystem::path& destination);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Unless published, closes and removes the file. A removal that fails is
  // ignored: the file holds nothing of the destination, and the caller
  // answers the failure that abandoned it.
  ~ReplacementFile();

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }

  // Syncs the written bytes to the disk and closes the file; a failure of
  // either means they may not all be there.
  OsResult<void> finish();
  // Renames the finished file over `destination` (a file there is replaced
  // in one step), then syncs the destination's folder. Once the rename is
  // made the file is the destination's, even if the sync then fails.
  OsResult<void> publish(const std::filesystem::path& destination);

 private:
  ReplacementFile(FileSystem& files, std::filesystem::path path, UniqueFd fd)
      : files_(&files), path_(std::move(path)), fd_(std::move(fd)) {}

  FileSystem* files_;  // none once moved from
  std::filesystem::path path_;
  UniqueFd fd_;
  bool published_ = false;
};

}  // namespace vaskel::platform

// One file a backup copies, read from its start in pieces. A database (a
// file named "*.db", on which SQLite connections of this process may hold
// record locks) is read through SQLite's own file layer, which never drops
// those locks when it closes (library/database_file.hpp); any other file
// through the backup's file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "common/result.hpp"
#include "library/database_file.hpp"
#include "platform/file_system.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::backup::detail {

class SourceFile {
 public:
  // The system's text, or the database layer's, on failure.
  static Result<SourceFile> open(platform::FileSystem& files, const std::filesystem::path& path);

  // The next bytes, as many as `buffer` takes or are left; 0 at the end.
  // A database is read up to the size it had when it was opened.
  Result<std::size_t> read(std::span<std::byte> buffer);

  // The size when it was opened, measured through what reads it: a file
  // copied whole is measured once.
  std::uint64_t size() const { return size_; }

 private:
  SourceFile(platform::FileSystem& files, platform::UniqueFd fd, std::uint64_t size)
      : files_(&files), fd_(std::move(fd)), size_(size) {}
  SourceFile(platform::FileSystem& files, library::DatabaseFile database, std::uint64_t size)
      : files_(&files), database_(std::move(database)), size_(size) {}

  platform::FileSystem* files_;
  platform::UniqueFd fd_;
  std::optional<library::DatabaseFile> database_;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;  // into the database
};

}  // namespace vaskel::backup::detail

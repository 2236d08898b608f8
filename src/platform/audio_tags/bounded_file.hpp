// One audio file from the drive, opened once and read through its
// descriptor, a bounded number of bytes in all whatever it holds or
// declares. The tag readers ask for small pieces at scattered offsets
// (headers, then the few items they keep) and seek past the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/unique_fd.hpp"

namespace vaskel::platform::detail {

class BoundedFile {
 public:
  // The regular file at `path` itself, opened without waiting and without
  // following a link in its last component; none for anything else (a FIFO,
  // a device, a link, a folder) or when it cannot be opened. Reads are
  // refused once they would take more than `budget` bytes in all.
  static std::optional<BoundedFile> open(const std::filesystem::path& path, std::int64_t budget);

  std::int64_t length() const { return length_; }

  // Up to `length` bytes at `offset` (fewer at the end of the file), or none
  // when the read fails or would overrun the budget. Small reads are served
  // from a window read once.
  std::optional<std::string> read(std::int64_t offset, std::size_t length);

  // The same bytes, read alone (unless the window holds them): for the
  // headers of a walk that passes over everything between them, where a
  // window would read what is passed over too.
  std::optional<std::string> read_exactly(std::int64_t offset, std::size_t length);

 private:
  BoundedFile(UniqueFd fd, std::int64_t length, std::int64_t budget);
  std::optional<std::string> read_from_file(std::int64_t offset, std::size_t length);
  bool window_holds(std::int64_t offset, std::size_t length) const;
  std::string from_window(std::int64_t offset, std::size_t length) const;

  UniqueFd fd_;
  std::int64_t length_;
  std::int64_t left_;
  std::int64_t window_offset_ = 0;
  std::string window_;
};

}  // namespace vaskel::platform::detail

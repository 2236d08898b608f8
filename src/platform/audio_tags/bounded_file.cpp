/*
 * Serves byte ranges of one regular file through pread and charges the bytes that arrive to a
 * budget fixed at opening. Small reads go through a window that is refilled from the requested
 * offset when it does not cover them; larger reads, and exact reads the window cannot answer, go
 * straight to the descriptor. Both paths end in read_from_file, where the end of the file and the
 * budget are applied.
 */
#include "platform/audio_tags/bounded_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vaskel::platform::detail {

namespace {

// What one read of a small piece takes from the file: room for a run of
// headers, little beside a picture skipped.
constexpr std::size_t kWindowSize = 4096;

}  // namespace

std::optional<BoundedFile> BoundedFile::open(const std::filesystem::path& path, std::int64_t budget) {
  // O_NONBLOCK: a path swapped for a FIFO since it was checked must not
  // wait for a writer; the regular-file test on the descriptor refuses it.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return BoundedFile(std::move(fd), status.st_size, budget);
}

BoundedFile::BoundedFile(UniqueFd fd, std::int64_t length, std::int64_t budget)
    : fd_(std::move(fd)), length_(length), left_(budget) {}

std::optional<std::string> BoundedFile::read(std::int64_t offset, std::size_t length) {
  if (offset < 0) return std::nullopt;
  if (length > kWindowSize) return read_from_file(offset, length);
  if (!window_holds(offset, length)) {
    auto window = read_from_file(offset, kWindowSize);
    if (!window) return std::nullopt;
    window_offset_ = offset;
    window_ = std::move(*window);
  }
  return from_window(offset, length);
}

std::optional<std::string> BoundedFile::read_exactly(std::int64_t offset, std::size_t length) {
  if (offset < 0) return std::nullopt;
  if (window_holds(offset, length)) return from_window(offset, length);
  return read_from_file(offset, length);
}

bool BoundedFile::window_holds(std::int64_t offset, std::size_t length) const {
  const auto window_end = window_offset_ + static_cast<std::int64_t>(window_.size());
  // A window that ends with the file also answers requests running past it, as no more bytes
  // exist: with a length of 5000 and a window at 4096, 2000 bytes asked for at 4500 yield the last
  // 500.
  return !window_.empty() && offset >= window_offset_ &&
         (offset + static_cast<std::int64_t>(length) <= window_end || window_end == length_);
}

std::string BoundedFile::from_window(std::int64_t offset, std::size_t length) const {
  const auto at = static_cast<std::size_t>(offset - window_offset_);
  if (at >= window_.size()) return std::string();
  return window_.substr(at, length);
}

std::optional<std::string> BoundedFile::read_from_file(std::int64_t offset, std::size_t length) {
  if (offset >= length_) return std::string();
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), length_ - offset));
  // A request is refused whole, not shortened. It is first cut to the end of the file, so bytes
  // that do not exist cannot exhaust the budget.
  if (static_cast<std::int64_t>(wanted) > left_) return std::nullopt;
  std::string bytes(wanted, '\0');
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t count = ::pread(fd_.get(), bytes.data() + got, wanted - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    // The file may have shrunk since its length was taken; what arrived is then returned short.
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  left_ -= static_cast<std::int64_t>(got);
  return bytes;
}

}  // namespace vaskel::platform::detail

/*
 * Reads whole files through POSIX descriptors and finds the last meaningful component of a path.
 */
#include "common/file_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "common/os_error.hpp"
#include "common/text.hpp"

namespace vaskel {

namespace {

// Closes the descriptor on every way out of a read; copying is ruled out because two owners would
// close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Error last_os_error() { return fail(os_error_text(errno)); }

}  // namespace

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return last_os_error();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      // A signal interrupted the read before it delivered anything, so it is simply repeated.
      if (errno == EINTR) continue;
      // The text is built from errno before the destructor's close can change it.
      return last_os_error();
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::optional<std::string> file_name_text(const std::filesystem::path& path) {
  std::optional<std::filesystem::path> last;
  for (const std::filesystem::path& part : path.relative_path()) {
    // A trailing separator yields an empty last part, so "/media/usb/" still gives "usb".
    if (part.empty() || part == ".") continue;
    last = part;
  }
  if (!last || *last == "..") return std::nullopt;
  return path_text(*last);
}

}  // namespace vaskel

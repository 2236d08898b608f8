// Owner of one POSIX file descriptor: closed when the owner goes, unless a
// close that matters was made explicitly first.
#pragma once

#include <unistd.h>

#include <cerrno>

#include <utility>

namespace vaskel::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  // A failing close here is ignored: callers whose data depends on the close
  // call close() themselves and look at its result.
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Gives the descriptor up without closing it: another owner (a library
  // that took it over) closes it.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

  // Closes the descriptor now; 0, or the errno of the failed close. The
  // descriptor is released either way (Linux never keeps it open).
  int close() {
    if (fd_ < 0) return 0;
    const int status = ::close(std::exchange(fd_, -1));
    return status == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace vaskel::platform

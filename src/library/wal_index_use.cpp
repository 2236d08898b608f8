#include "library/wal_index_use.hpp"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "library/file_identity.hpp"
#include "library/write_in_progress.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::library {

namespace {

namespace fs = std::filesystem;

// Every SQLite connection that uses a "-shm" holds a lock on its byte 128
// (the index's "dead man's switch") for as long as it is open.
constexpr off_t kIndexInUseByte = 128;

// Whether another process holds a lock there; asked on a descriptor of
// its own, which no connection of this process may have open.
bool locked_by_a_connection(const fs::path& index) {
  platform::UniqueFd fd(::open(index.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return errno != ENOENT;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kIndexInUseByte;
  probe.l_len = 1;
  return ::fcntl(fd.get(), F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

}  // namespace

bool wal_index_in_use(const fs::path& database, const fs::path& index) {
  const std::optional<FileIdentity> file = identify_file(index);
  if (!file) {
    std::error_code error;
    return fs::symlink_status(index, error).type() != fs::file_type::not_found || error;
  }
  const auto look = [&] { return open_in_this_process(*file) || locked_by_a_connection(index); };
  const std::optional<FileIdentity> written = identify_file(database);
  if (!written) return look();
  bool in_use = true;
  return !while_not_written(*written, [&] { in_use = look(); }) || in_use;
}

}  // namespace vaskel::library

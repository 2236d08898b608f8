#include "library/detail/read_only_mode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/database_header.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::library::detail {

namespace fs = std::filesystem;

namespace {

enum class Opened { Database, NotRegular, Unreadable };

struct Header {
  Opened opened = Opened::Unreadable;
  bool wal = false;
};

// Opened without waiting (O_NONBLOCK: a FIFO put in its place must not hold
// the open) and read only when it is a regular file.
Header read_header(const fs::path& database) {
  platform::UniqueFd fd(::open(database.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return {};
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode)) return {.opened = Opened::NotRegular};
  const std::optional<DatabaseHeader> header = read_database_header(fd.get());
  return {.opened = Opened::Database, .wal = header && header->wal()};
}

enum class SideFile { Absent, Regular, Other };

// Links followed, as SQLite follows them.
SideFile side_file(const fs::path& database, std::string_view suffix) {
  const std::string path = database.native() + std::string(suffix);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? SideFile::Absent : SideFile::Other;
  }
  return S_ISREG(status.st_mode) ? SideFile::Regular : SideFile::Other;
}

}  // namespace

Result<ReadOnlyMode> read_only_mode(const fs::path& database) {
  const Header header = read_header(database);
  if (header.opened == Opened::NotRegular) return fail(fill_in("not a regular file: {}", path_text(database)));

  const SideFile wal = side_file(database, "-wal");
  const SideFile shm = side_file(database, "-shm");
  const SideFile journal = side_file(database, "-journal");
  const bool odd_side_file = wal == SideFile::Other || shm == SideFile::Other || journal == SideFile::Other;
  if (header.wal || wal != SideFile::Absent || odd_side_file) return ReadOnlyMode::Immutable;
  return ReadOnlyMode::Locking;
}

}  // namespace vaskel::library::detail

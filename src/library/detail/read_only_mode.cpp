/*
 * Chooses how a database is to be opened read-only, from the side files next to it and, where
 * those leave it open, from its header.
 */
#include "library/detail/read_only_mode.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "library/database_file.hpp"

namespace vaskel::library::detail {

namespace fs = std::filesystem;

namespace {

bool is_wal_file(const OpenedAs& database) {
  auto file = DatabaseFile::open(database);
  // A file that cannot be opened or has no readable header counts as not WAL, leaving the choice
  // at Locking.
  if (!file) return false;
  const std::optional<DatabaseHeader> header = file->header();
  return header && header->wal();
}

enum class SideFile { Absent, Regular, Other };

// Links followed, as SQLite follows them.
SideFile side_file(const fs::path& database, std::string_view suffix) {
  const std::string path = database.native() + std::string(suffix);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // Only a missing name is Absent; another failure, such as a denied directory, is Other and
    // leads to Immutable.
    return errno == ENOENT || errno == ENOTDIR ? SideFile::Absent : SideFile::Other;
  }
  return S_ISREG(status.st_mode) ? SideFile::Regular : SideFile::Other;
}

}  // namespace

ReadOnlyMode read_only_mode(const OpenedAs& database) {
  const SideFile wal = side_file(database.name, "-wal");
  const SideFile shm = side_file(database.name, "-shm");
  const SideFile journal = side_file(database.name, "-journal");
  const bool odd_side_file = wal == SideFile::Other || shm == SideFile::Other || journal == SideFile::Other;
  // A regular -shm or -journal alone does not decide; the header is then read.
  if (wal != SideFile::Absent || odd_side_file || is_wal_file(database)) return ReadOnlyMode::Immutable;
  return ReadOnlyMode::Locking;
}

}  // namespace vaskel::library::detail

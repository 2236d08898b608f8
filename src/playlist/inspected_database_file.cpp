#include "playlist/inspected_database_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "library/database_file.hpp"
#include "library/single_row.hpp"
#include "platform/file_locks.hpp"

namespace vaskel::playlist {

namespace fs = std::filesystem;

namespace {

// The bytes SQLite locks on Unix to coordinate processes: part of its file
// format (the lock-byte page at 1 GiB), so every SQLite build uses them.
constexpr std::uint64_t kPendingByte = 0x40000000;
constexpr std::uint64_t kReservedByte = kPendingByte + 1;
constexpr std::uint64_t kSharedFirst = kPendingByte + 2;

}  // namespace

std::optional<FileBefore> look_at_file(const fs::path& path) {
  const std::optional<FileIdentity> before = library::identify_file(path);
  if (!before) return std::nullopt;
  auto file = library::DatabaseFile::open(path);
  std::optional<library::DatabaseHeader> header = file ? file->header() : std::nullopt;
  if (library::identify_file(path) != before) return std::nullopt;
  return FileBefore{*before, std::move(header)};
}

Result<InspectedDatabaseFile> InspectedDatabaseFile::identify(
    const fs::path& path, const std::optional<FileIdentity>& inspected,
    const std::optional<library::DatabaseHeader>& header_before) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return fail(fill_in("Cannot open m.db for editing: {}", os_error_text(errno)));
  }
  const std::optional<FileIdentity> named = library::identify_file(path);
  if (!named || !inspected || named != inspected) return fail(std::string(kReplacedDatabaseMessage));
  const bool rollback_journal = header_before && !header_before->wal();
  return InspectedDatabaseFile(*named, rollback_journal ? header_before : std::nullopt);
}

bool InspectedDatabaseFile::unchanged_since_inspection(const library::Connection& holder) const {
  return inspected_header_ && library::read_database_header(holder) == inspected_header_;
}

bool InspectedDatabaseFile::named_by(const fs::path& path) const { return library::identify_file(path) == identity_; }

// SQLite does not say which file a connection holds: the name it reports
// may name another file by now, and SQLITE_FCNTL_HAS_MOVED compares inode
// numbers alone (two drives made alike give their m.db the same number) at
// a moment of its own. The locks it holds do say it: record locks belong to
// an inode, and the kernel lists this process's beside its descriptors. Inside
// the write transaction the editing connection holds the RESERVED byte for
// writing (rollback journal) or, in WAL mode, the shared range for reading
// as long as it is open. A lock of this process there, on the file
// inspected, is the editing connection's: it is the only read-write
// connection the system makes, one write of a library at a time
// (write_in_progress.hpp); no reader takes the RESERVED byte, and no reader
// of a WAL database takes any lock (it reads the file alone, immutable).
Result<void> InspectedDatabaseFile::confirm_held_by(const library::Connection& editing) const {
  auto mode = library::query_text(editing, "PRAGMA journal_mode");
  if (!mode) return fail(fill_in(kCannotConfirmMessage, mode.error().message));
  const bool wal = equals_ascii_case_insensitive(*mode, "wal");
  const std::optional<std::vector<platform::FileLock>> locks =
      platform::own_locks_on_open_file(identity_.device, identity_.inode);
  if (!locks) return fail(std::string(kReplacedDatabaseMessage));
  const bool held = std::any_of(locks->begin(), locks->end(), [&](const platform::FileLock& lock) {
    return lock.own() && lock.exclusive != wal && lock.covers(wal ? kSharedFirst : kReservedByte);
  });
  if (!held) return fail(std::string(kReplacedDatabaseMessage));
  return {};
}

}  // namespace vaskel::playlist

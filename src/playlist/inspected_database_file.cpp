#include "playlist/inspected_database_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "library/single_row.hpp"

namespace vaskel::playlist {

namespace fs = std::filesystem;

namespace {

// The bytes SQLite locks on Unix to coordinate processes: part of its file
// format (the lock-byte page at 1 GiB), so every SQLite build uses them.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

FileIdentity identity_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<FileIdentity> identify_file(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return identity_of(status);
}

std::optional<FileBefore> look_at_file(const fs::path& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileBefore{identity_of(status), library::read_database_header(fd.get())};
}

Result<InspectedDatabaseFile> InspectedDatabaseFile::open(
    const fs::path& path, const std::optional<FileIdentity>& inspected,
    const std::optional<library::DatabaseHeader>& header_before) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
    return fail(fill_in("Cannot open m.db for editing: {}", os_error_text(errno)));
  }
  // What the descriptor holds cannot change any more, whatever the path
  // names from now on.
  if (!S_ISREG(status.st_mode) || !inspected || identity_of(status) != *inspected) {
    return fail(std::string(kReplacedDatabaseMessage));
  }
  std::optional<library::DatabaseHeader> header_now = library::read_database_header(fd.get());
  const bool read_whole = header_before && header_now == header_before && !header_before->wal();
  return InspectedDatabaseFile(std::move(fd), read_whole ? std::move(header_now) : std::nullopt);
}

std::optional<library::DatabaseHeader> InspectedDatabaseFile::header() const {
  return library::read_database_header(fd_.get());
}

bool InspectedDatabaseFile::unchanged_since_inspection() const {
  return inspected_header_ && header() == inspected_header_;
}

std::optional<FileIdentity> InspectedDatabaseFile::identity() const {
  struct stat held {};
  if (::fstat(fd_.get(), &held) != 0) return std::nullopt;
  return identity_of(held);
}

bool InspectedDatabaseFile::named_by(const fs::path& path) const {
  const std::optional<FileIdentity> held = identity();
  return held && identify_file(path) == held;
}

// SQLite does not say which file a connection holds: the name it reports
// may name another file by now, and SQLITE_FCNTL_HAS_MOVED compares inode
// numbers alone (two drives made alike give their m.db the same number) at
// a moment of its own. The locks it holds do say it: record locks belong to
// an inode, and an open-file-description lock query conflicts with the
// process's own record locks. Inside the write transaction the editing
// connection holds the RESERVED byte for writing (rollback journal) or, in
// WAL mode, the shared range for reading as long as it is open. A lock of
// this process there, on the file held since the inspection, is the editing
// connection's: it is the only read-write connection the system makes, one
// write at a time; no reader takes the RESERVED byte, and no reader of a
// WAL database takes any lock (it reads the file alone, immutable).
Result<void> InspectedDatabaseFile::confirm_held_by(const library::Connection& editing) const {
  auto mode = library::query_text(editing, "PRAGMA journal_mode");
  if (!mode) return fail(fill_in(kCannotConfirmMessage, mode.error().message));
  const bool wal = equals_ascii_case_insensitive(*mode, "wal");

  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = wal ? kSharedFirst : kReservedByte;
  probe.l_len = wal ? kSharedSize : 1;
  if (::fcntl(fd_.get(), F_OFD_GETLK, &probe) != 0) {
    return fail(fill_in(kCannotConfirmMessage, os_error_text(errno)));
  }
  const short held = wal ? F_RDLCK : F_WRLCK;
  if (probe.l_type != held || probe.l_pid != ::getpid()) return fail(std::string(kReplacedDatabaseMessage));
  return {};
}

}  // namespace vaskel::playlist

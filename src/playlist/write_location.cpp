#include "playlist/write_location.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "library/single_row.hpp"
#include "playlist/held_folder_vfs.hpp"

namespace vaskel::playlist {

namespace fs = std::filesystem;

namespace {

const fs::path kOwnDescriptors = "/proc/self/fd";

std::optional<FileIdentity> regular_file_identity(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Whether one of this process's descriptors is open on `file`: looked at
// through the descriptors' own names, which stat follows to the open file
// itself, so nothing is opened (closing a descriptor of a database file
// would drop SQLite's locks on it).
bool open_in_this_process(const FileIdentity& file) {
  std::error_code error;
  for (fs::directory_iterator it(kOwnDescriptors, error), end; !error && it != end; it.increment(error)) {
    struct stat status {};
    if (::stat(it->path().c_str(), &status) == 0 && regular_file_identity(status) == file) return true;
  }
  return false;
}

}  // namespace

Result<WriteLocation> WriteLocation::open(const fs::path& database, const InspectedDatabaseFile& inspected) {
  platform::UniqueFd folder(
      ::open(database.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!folder.valid()) return fail(fill_in("Cannot open m.db for editing: {}", os_error_text(errno)));
  WriteLocation location(std::move(folder), database, inspected.identity());
  if (location.named_in_folder() != inspected.identity()) return fail(std::string(kReplacedDatabaseMessage));
  return location;
}

library::OpenedAs WriteLocation::held_name() const {
  return library::OpenedAs(kOwnDescriptors / std::to_string(folder_.get()) / database_.filename(), held_folder_vfs());
}

std::optional<FileIdentity> WriteLocation::named_in_folder() const {
  struct stat status {};
  if (::fstatat(folder_.get(), database_.filename().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return regular_file_identity(status);
}

Result<void> WriteLocation::confirm(const library::Connection& editing) const {
  if (library::identify_file(database_) != held_) return fail(std::string(kDriveChangedMessage));
  auto mode = library::query_text(editing, "PRAGMA journal_mode");
  if (!mode) return fail(fill_in(kCannotConfirmMessage, mode.error().message));
  const std::string side_file =
      database_.filename().native() + (equals_ascii_case_insensitive(*mode, "wal") ? "-wal" : "-journal");
  struct stat status {};
  if (::fstatat(folder_.get(), side_file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail(std::string(kDriveChangedMessage));
  }
  const std::optional<FileIdentity> beside = regular_file_identity(status);
  if (!beside || beside->device != held_.device || !open_in_this_process(*beside)) {
    return fail(std::string(kDriveChangedMessage));
  }
  return {};
}

}  // namespace vaskel::playlist

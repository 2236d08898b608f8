/*
 * Holds the database's folder open by descriptor and checks files by identity rather than by path.
 * open() ties the folder to the inspected file, held_name() gives connections a path through the
 * descriptor, and confirm() compares folder, path and side file with what was held. The path from
 * held_name() works only while this object keeps its folder open.
 */
#include "playlist/write_location.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "library/single_row.hpp"
#include "playlist/held_folder_vfs.hpp"

namespace vaskel::playlist {

namespace fs = std::filesystem;

namespace {

const fs::path kOwnDescriptors = "/proc/self/fd";

}  // namespace

Result<WriteLocation> WriteLocation::open(const fs::path& database, const InspectedDatabaseFile& inspected) {
  platform::UniqueFd folder(
      ::open(database.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!folder.valid()) return fail(fill_in("Cannot open m.db for editing: {}", os_error_text(errno)));
  WriteLocation location(std::move(folder), database, inspected.identity());
  // Looked up through the descriptor just opened, so a file swapped in since the inspection is
  // noticed; a missing entry is an empty optional and differs too.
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
  return library::regular_file_identity(status);
}

Result<void> WriteLocation::confirm(const library::Connection& editing) const {
  // The folder is checked before the path, so that a mismatch in the next step can only come from
  // the path leading elsewhere.
  if (const std::optional<FileIdentity> named = named_in_folder(); named != held_) {
    return fail(std::string(named ? kDatabaseReplacedMessage : kDatabaseGoneMessage));
  }
  if (library::identify_file(database_) != held_) return fail(std::string(kDriveChangedMessage));
  auto mode = library::query_text(editing, "PRAGMA journal_mode");
  if (!mode) return fail(fill_in(kCannotConfirmMessage, mode.error().message));
  const std::string side_file =
      database_.filename().native() + (equals_ascii_case_insensitive(*mode, "wal") ? "-wal" : "-journal");
  // A rollback journal appears only when the transaction first changes the database, so calling
  // this earlier would find no file and fail.
  struct stat status {};
  const bool present = ::fstatat(folder_.get(), side_file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  const std::optional<FileIdentity> beside = present ? library::regular_file_identity(status) : std::nullopt;
  // A file of the right name is not enough: one put there by another program has another identity,
  // which this process does not have open.
  if (!beside || !library::open_in_this_process(*beside)) return fail(fill_in(kSideFileChangedMessage, side_file));
  if (beside->device != held_.device) return fail(std::string(kDriveChangedMessage));
  return {};
}

}  // namespace vaskel::playlist

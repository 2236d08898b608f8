// Where the write lands: the folder that held m.db when the library was
// inspected, held open from then on, so that the editing connection and
// the check after the commit go through it (held_folder_vfs.hpp) whatever
// the library's path names by then. SQLite names the journal, and a WAL
// database's log and index, from the database's name for every
// transaction: through the held folder they lie beside the held file, and
// never on a drive mounted over the media root during the write, where a
// crash would leave one library torn and another holding its journal.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/opened_as.hpp"
#include "platform/unique_fd.hpp"
#include "playlist/inspected_database_file.hpp"

namespace vaskel::playlist {

// Why the write was stopped once it had begun to change the database,
// named by what was found: the library's path leading elsewhere while
// the held folder still holds the file; the held folder's entry gone or
// another file; the journal or log beside it gone or not the one the
// write has open ({} names it).
inline constexpr std::string_view kDriveChangedMessage =
    "The drive holding m.db changed during the write (another drive or folder now stands where the library "
    "was), so the write was stopped. No changes were committed.";
inline constexpr std::string_view kDatabaseGoneMessage =
    "m.db was moved, renamed or deleted during the write, so the write was stopped. No changes were "
    "committed.";
inline constexpr std::string_view kDatabaseReplacedMessage =
    "m.db was replaced by another file during the write (another program put a file of that name in its "
    "place), so the write was stopped. No changes were committed.";
inline constexpr std::string_view kSideFileChangedMessage =
    "Another program deleted or replaced {} beside m.db during the write; without it the write would not "
    "survive a crash, so it was stopped. No changes were committed.";

class WriteLocation {
 public:
  // Opens the folder `database` lies in (links followed, as the inspection
  // followed them) and checks that its entry of that name is `inspected`'s
  // file: kReplacedDatabaseMessage when it is another file or none; "Cannot
  // open m.db for editing: {}" with the system's message when the folder
  // cannot be opened.
  static Result<WriteLocation> open(const std::filesystem::path& database, const InspectedDatabaseFile& inspected);

  // "/proc/self/fd/{n}/m.db" and the file system that keeps it so: the
  // name the write's connections open.
  library::OpenedAs held_name() const;

  // The file the held folder names by the database's name now; none when
  // it names no regular file.
  std::optional<FileIdentity> named_in_folder() const;

  // Inside the write transaction, once it has changed the database: the
  // held folder and the library's path still name the held file, and the
  // journal (or, in WAL mode, the log) that `editing` has open is the one
  // of that name in the held folder, on the held file's drive. Otherwise
  // the message above for what was found; kCannotConfirmMessage when the
  // journal mode cannot be read.
  Result<void> confirm(const library::Connection& editing) const;

  ~WriteLocation() = default;
  WriteLocation(WriteLocation&&) noexcept = default;
  WriteLocation& operator=(WriteLocation&&) = delete;
  WriteLocation(const WriteLocation&) = delete;
  WriteLocation& operator=(const WriteLocation&) = delete;

 private:
  WriteLocation(platform::UniqueFd folder, std::filesystem::path database, FileIdentity held)
      : folder_(std::move(folder)), database_(std::move(database)), held_(held) {}

  platform::UniqueFd folder_;
  std::filesystem::path database_;  // the library's path, as the command located it
  FileIdentity held_;               // of the file held since the inspection
};

}  // namespace vaskel::playlist

// The main database file that the gates inspected, held open from then
// until the write is over, and the proof, inside the write transaction,
// that the editing connection holds this very file. Between the gates and
// the write the path can come to name another file (another drive mounted
// at the same place, a linked library folder pointed elsewhere), and SQLite
// opens whatever the path names when the editing connection is made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/database_header.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::playlist {

// What tells one file from another, across drives too.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The regular file `path` names now (links followed), or none.
std::optional<FileIdentity> identify_file(const std::filesystem::path& path);

// The regular file `path` names now and its header, read through one
// descriptor so that both are of the same file; none when it is no regular
// file, the header none when it cannot be read whole.
struct FileBefore {
  FileIdentity identity;
  std::optional<library::DatabaseHeader> header;
};
std::optional<FileBefore> look_at_file(const std::filesystem::path& path);

inline constexpr std::string_view kReplacedDatabaseMessage =
    "The m.db file changed after the library was checked (the drive was re-mounted or the library folder "
    "replaced). No changes were committed.";

inline constexpr std::string_view kCannotConfirmMessage =
    "Cannot confirm that m.db is the file that was checked: {}. No changes were committed.";

class InspectedDatabaseFile {
 public:
  // Opens `path` for reading (without blocking, should it be a FIFO now)
  // and checks that it is still the file `inspected` identified before the
  // inspection: kReplacedDatabaseMessage when it is another file, or none
  // was identified; "Cannot open m.db for editing: {}" with the system's
  // message when it cannot be opened.
  //
  // `header_before` is the file's header read before the inspection: when
  // the file is in rollback-journal mode and its header is still the same
  // now, the inspection read the state that header stands for.
  static Result<InspectedDatabaseFile> open(const std::filesystem::path& path,
                                            const std::optional<FileIdentity>& inspected,
                                            const std::optional<library::DatabaseHeader>& header_before = std::nullopt);

  // The header as the held file has it now; none when it cannot be read.
  std::optional<library::DatabaseHeader> header() const;

  // Inside the write transaction, under the write lock: true when the file
  // provably holds what the inspection read. In rollback-journal mode every
  // commit rewrites the header with a new change counter, so an unchanged
  // header is that proof; a WAL file's header says nothing of its commits,
  // so it is never called unchanged.
  bool unchanged_since_inspection() const;

  // The held file's; none when the system cannot say.
  std::optional<FileIdentity> identity() const;

  // Whether `path` still names the held file.
  bool named_by(const std::filesystem::path& path) const;

  // Inside the write transaction: succeeds when `editing` holds this file.
  // kReplacedDatabaseMessage when it holds another; "Cannot confirm that
  // m.db is the file that was checked: {}. No changes were committed."
  // (kCannotConfirmMessage) when the question cannot be asked.
  Result<void> confirm_held_by(const library::Connection& editing) const;

  // Close this only after every connection to the file is closed: closing
  // any descriptor of a file drops all the record locks the process holds
  // on it, those of SQLite's connections included.
  ~InspectedDatabaseFile() = default;
  InspectedDatabaseFile(InspectedDatabaseFile&&) noexcept = default;
  InspectedDatabaseFile& operator=(InspectedDatabaseFile&&) = delete;
  InspectedDatabaseFile(const InspectedDatabaseFile&) = delete;
  InspectedDatabaseFile& operator=(const InspectedDatabaseFile&) = delete;

 private:
  InspectedDatabaseFile(platform::UniqueFd fd, std::optional<library::DatabaseHeader> inspected_header)
      : fd_(std::move(fd)), inspected_header_(std::move(inspected_header)) {}

  platform::UniqueFd fd_;
  // The header of a rollback-journal file that the inspection read whole.
  std::optional<library::DatabaseHeader> inspected_header_;
};

}  // namespace vaskel::playlist

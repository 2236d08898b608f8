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

inline constexpr std::string_view kReplacedDatabaseMessage =
    "The m.db file changed after the library was checked (the drive was re-mounted or the library folder "
    "replaced). No changes were committed.";

class InspectedDatabaseFile {
 public:
  // Opens `path` for reading (without blocking, should it be a FIFO now)
  // and checks that it is still the file `inspected` identified before the
  // inspection: kReplacedDatabaseMessage when it is another file, or none
  // was identified; "Cannot open m.db for editing: {}" with the system's
  // message when it cannot be opened.
  static Result<InspectedDatabaseFile> open(const std::filesystem::path& path,
                                            const std::optional<FileIdentity>& inspected);

  // Inside the write transaction: succeeds when `editing` holds this file.
  // kReplacedDatabaseMessage when it holds another; "Cannot confirm that
  // m.db is the file that was checked: {}. No changes were committed." when
  // the question cannot be asked.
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
  explicit InspectedDatabaseFile(platform::UniqueFd fd) : fd_(std::move(fd)) {}

  platform::UniqueFd fd_;
};

}  // namespace vaskel::playlist

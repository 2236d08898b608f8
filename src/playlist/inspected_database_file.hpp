// The main database file that the gates inspected: which file it is, from
// before the inspection on, and the proofs, inside the write transaction,
// that the editing connection holds this very file and that the file still
// holds what the inspection read. Between the gates and the write the path
// can come to name another file (another drive mounted at the same place, a
// linked library folder pointed elsewhere), and SQLite opens whatever the
// path names when the editing connection is made. No descriptor of the file
// is kept or made here: its header is read through SQLite's own file layer
// (database_file.hpp), its identity looked up by name.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/database_header.hpp"
#include "library/file_identity.hpp"

namespace vaskel::playlist {

using library::FileIdentity;

// The regular file `path` names now and its header: taken together only
// when the name names the same file before and after the header is read.
// None when it is no regular file or changed meanwhile; the header none
// when it cannot be read whole.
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
  // Checks that `path` names the file `inspected` identified before the
  // inspection: kReplacedDatabaseMessage when it names another file or no
  // regular file, or none was identified; "Cannot open m.db for editing:
  // {}" with the system's message when nothing can be found under it.
  //
  // `header_before` is the file's header read before the inspection: a
  // rollback-journal file whose header is still that one under the write
  // lock holds the state the inspection read.
  static Result<InspectedDatabaseFile> identify(
      const std::filesystem::path& path, const std::optional<FileIdentity>& inspected,
      const std::optional<library::DatabaseHeader>& header_before = std::nullopt);

  // Inside the write transaction, under the write lock, with the header
  // read through `holder`, the connection holding the file: true when the
  // file provably holds what the inspection read. In rollback-journal mode
  // every commit rewrites the header with a new change counter, so an
  // unchanged header is that proof; a WAL file's header says nothing of its
  // commits, so it is never called unchanged.
  bool unchanged_since_inspection(const library::Connection& holder) const;

  const FileIdentity& identity() const { return identity_; }

  // Whether `path` still names the file.
  bool named_by(const std::filesystem::path& path) const;

  // Inside the write transaction: succeeds when `editing` holds this file,
  // as the write's lock on it proves; kReplacedDatabaseMessage when it
  // holds another, or cannot be shown to hold this one.
  Result<void> confirm_held_by(const library::Connection& editing) const;

 private:
  InspectedDatabaseFile(const FileIdentity& identity, std::optional<library::DatabaseHeader> inspected_header)
      : identity_(identity), inspected_header_(std::move(inspected_header)) {}

  FileIdentity identity_;
  // The header of a rollback-journal file, read before the inspection.
  std::optional<library::DatabaseHeader> inspected_header_;
};

}  // namespace vaskel::playlist

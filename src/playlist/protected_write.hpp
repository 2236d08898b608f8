// The only code that writes to a library's databases through SQL: the new
// top-level playlist and its entries, in one BEGIN IMMEDIATE transaction
// with checks before the commit and a read-only verification after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "playlist/creation_plan.hpp"
#include "playlist/inspected_database_file.hpp"
#include "playlist/write_location.hpp"
#include "playlist/writer_environment.hpp"

namespace vaskel::playlist {

struct PlaylistWrite {
  std::filesystem::path database;  // the main database the command located
  // The file the gates inspected.
  const InspectedDatabaseFile& inspected;
  // The folder it was in, held as long; the editing connection was opened
  // through it.
  const WriteLocation& location;
  std::filesystem::path root;      // the media root, to find the library folder again
  std::string name;                // validated
  std::span<const PlannedEntry> entries;  // in write order; only their tracks are used
  // Where the backup folder made before the write is, if one was made: the
  // final message names it.
  std::optional<std::string> backup_destination;
};

struct WrittenPlaylist {
  std::int64_t playlist_id = 0;
  std::string integrity;  // quick_check's first row after the commit, read-only
  bool operator==(const WrittenPlaylist&) const = default;
};

// Owns `editing` (the editing connection, no transaction open) and closes
// it before returning, on every path.
//
// Inside the transaction, in order: the connection holds the inspected
// file; that file still has the editable schema with Engine DJ's own
// definitions (schema_deviation.hpp) and a consistent playlist tree and
// chains (the gates' facts about the database, now under the write lock;
// else "The m.db file changed after the library was checked: {} No changes
// were committed." with the gates' refusal); the name is still free among
// the top-level playlists (NOCASE); the library folder is still there;
// every planned track is still in Track, available, not streaming, with the
// same path text and its audio file on the disk; the playlist is appended
// to the top-level chain and its entries inserted and linked in order
// (where the write lands is confirmed once the playlist is appended and
// again just before the commit, else kDriveChangedMessage or another
// message that names what changed: write_location.hpp); their count and chain and "PRAGMA quick_check" are
// checked, and that the transaction changed no row but those written, which
// read back as written (write_account.hpp); then COMMIT. Any failure up to
// here rolls everything back, with a message that, where the library was
// found changed, says "No changes were committed."; so does a statement running
// past the environment's write budget: "The Engine DJ library could not be
// written in time. No changes were committed."
//
// A library in WAL mode is refused before the transaction when its drive
// lacks the room the log and its merge need, and its log is merged right
// after the commit. When that merge fails, the editing connection is
// closed (SQLite merges once more as the last connection goes) and the
// side files looked at again: a commit whose log is really left is
// answered as such (wal_write.hpp), never as success; one with no log left
// goes on to the check. Once the log is merged whole, by the merge or by
// that close, a log found beside the file is another program's, written
// since, and changes nothing of the answer. A write that did not commit
// removes the side files it made.
//
// After the commit, on a fresh read-only connection to the file written,
// opened through the held folder whatever the path names by now: the new
// playlist's flags, what the write answers for (committed_playlist.hpp:
// the title, the entries in order, its place in the top-level chain, with
// later programs' appends behind it accepted) and quick_check. The held
// folder must name the held file before the reader opens and after its
// reads: when it names another file or none the answer is "The playlist
// was committed, but m.db was moved, replaced or deleted right after, so
// the written file could not be checked again. Open the library again to
// see where it is now.", whatever the reads found. Otherwise a failing read is reported alone; a result other
// than expected answers "The write completed, but final verification
// failed." followed by where the backup is or that there is none. Nothing
// committed is ever undone.
Result<WrittenPlaylist> write_planned_playlist(library::Connection editing, const PlaylistWrite& write,
                                               const WriterEnvironment& environment);

}  // namespace vaskel::playlist

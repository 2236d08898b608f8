// A write to a library in WAL mode lands in "m.db-wal" first and reaches
// "m.db" only when it is merged (checkpointed). On a drive that runs full
// part-way through the merge the log keeps the committed playlist whole
// while "m.db" alone is torn: deleting the "stray" log, or restoring a
// backup over it, would then destroy the library. So the write is answered
// as done only once it is merged whole (a log written after that is another
// program's), refused before it starts where the drive plainly lacks the
// room, and never leaves a side file of its own behind when it did not
// commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::playlist {

inline constexpr std::string_view kNoRoomMessage =
    "The drive holding m.db has {} KB free, and writing this playlist to the library in WAL mode needs about "
    "{} KB. Free space on the drive and try again. No changes were committed.";

inline constexpr std::string_view kUnmergedMessage =
    "The playlist was committed, but it is not yet merged into m.db ({}): it is kept in m.db-wal beside it. "
    "Do not delete m.db-wal and do not restore a backup over the library. Free space on the drive, close "
    "other programs, then open the library in Engine DJ, which merges it.";

// What a WAL write of `entries` entries needs on a drive whose database
// has pages of `page_size` bytes, in bytes: the log's frames (each page
// the write changes once, a page header each: every entry's row and index
// cells taken as 256 bytes, twice what the 3.0.2 schema stores, on pages
// filled two thirds, plus 32 pages for the playlist row, the tail's link,
// the b-tree interior pages and page 1), as much again for the pages the
// merge may append to m.db, and the 32 KiB of "m.db-shm".
std::uint64_t wal_write_room(std::uint32_t page_size, std::size_t entries);

// Before the transaction: kNoRoomMessage when the drive holding `database`
// has less room free for an unprivileged writer than wal_write_room asks.
// A drive whose free space cannot be asked is not refused.
Result<void> check_room_for_wal_write(const std::filesystem::path& database, std::uint32_t page_size,
                                      std::size_t entries);

// After the commit, on the editing connection: merges the log into the
// database and empties it ("PRAGMA wal_checkpoint(TRUNCATE)"); a log that
// another program's write keeps from being emptied once every frame is
// merged is merged all the same. Fails with kUnmergedMessage, naming
// SQLite's reason, or "another program is reading the library" when a
// reader kept part of the log from being merged.
Result<void> merge_wal(const library::Connection& editing);

// The side files of `database` ("-wal", "-shm") that did not exist when it
// was made; removed by remove_created(), for a write that did not commit
// (the log then holds nothing committed): an empty log, and the index once
// no log is left, unless another connection has the index open by then.
class CreatedSideFiles {
 public:
  explicit CreatedSideFiles(std::filesystem::path database);
  // Closes the editing connection first, so that whether another
  // connection has the index open can be asked (wal_index_use.hpp): no
  // other connection of this process opens the index then (a reader of a
  // WAL database reads the file alone, and a second write of the library
  // is refused meanwhile).
  void remove_created(library::Connection editing) const;
  // Whether a non-empty log lies beside the database now.
  bool log_left() const;

 private:
  std::filesystem::path database_;
  bool wal_existed_ = true;
  bool shm_existed_ = true;
};

}  // namespace vaskel::playlist

// The anchor of the write's benchmark: a sqlite3 shell script that runs on
// m.db the statements create_playlist_from_txt runs there, in its order and
// on as many connections, opened as it opens them, with the values it binds
// written in: the inspection's (the database's record with its
// quick_check, the playlist diagnostics with the tree and chain reads, the
// definitions compared with Engine DJ's, the table count), the preview's
// catalog read, and the protected write's (the checks under the write lock,
// the top-level playlist appended to its chain, the entries inserted and
// linked one by one, their count and chain, quick_check, the playlist's
// title and entries read back, COMMIT), then the
// reader's after the commit (the playlist's flags, its entry count,
// quick_check). What the command does beside SQL (matching, file checks,
// its answer) has no part in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "library/catalog_track.hpp"

namespace vaskel::bench {

// What the write will find and make on the library, read from its m.db
// before the write.
struct WriteAnchorFacts {
  std::filesystem::path database;
  std::string playlist_name;
  std::string last_edit_time;
  std::int64_t root_tail = 0;       // the top-level playlist that ends the chain now
  std::int64_t playlist_id = 0;     // the id the new playlist gets
  std::int64_t first_entry_id = 0;  // the id its first entry gets; the others follow
  std::vector<library::CatalogTrack> tracks;  // in write order
};

// The facts of writing `tracks` as the playlist `name` into `database` (a
// library whose top-level chain has one tail), with `last_edit_time` as
// the write would stamp it.
Result<WriteAnchorFacts> read_write_anchor_facts(const std::filesystem::path& database, std::string name,
                                                 std::string last_edit_time,
                                                 std::vector<library::CatalogTrack> tracks);

// The script, for `sqlite3 -bail :memory: ".read SCRIPT"`.
std::string write_anchor_script(const WriteAnchorFacts& facts);

}  // namespace vaskel::bench

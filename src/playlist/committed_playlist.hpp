// What the check after the commit holds the write to. The fresh reader
// that makes it may already see what other programs committed since, and
// the write answers only for what it made: its playlist (the title, the
// entries in the order written, one chain) and the place it gave it at the
// end of the top-level chain. A program that appends its own top-level
// playlists right after, as Engine DJ does (its insert trigger links the
// tail it finds, ours, to the new one), changes neither.
#pragma once

#include "common/result.hpp"
#include "library/connection.hpp"
#include "playlist/write_account.hpp"

namespace vaskel::playlist {

// On `reader`: the playlist reads back as written (reads_back_as_written),
// its entries are linked in the order they were written, and the
// top-level playlists form one valid chain that holds it with none behind
// it but playlists made after it. SQLite's message when these cannot be
// read.
Result<bool> holds_as_written(const library::Connection& reader, const WrittenRows& written);

}  // namespace vaskel::playlist

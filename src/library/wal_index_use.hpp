// Whether a WAL database's index ("m.db-shm") is open in some program. It
// stays beside the database after the last connection closes when that
// one could not remove it (a read-only open, a program in exclusive
// locking mode): a leftover then, not a program at work.
#pragma once

#include <filesystem>

namespace vaskel::library {

// True when a connection of any process has the index `index` of the
// database `database` open, and whenever that cannot be asked without
// risk: while another thread of this process writes the database, or
// while this process has the index open itself (a descriptor of it opened
// and closed here would drop this process's locks on it). Also true for
// anything there that is not a regular file; false when there is nothing.
bool wal_index_in_use(const std::filesystem::path& database, const std::filesystem::path& index);

}  // namespace vaskel::library

// The SQLite file system through which the write's connections open the
// library folder held since the inspection: a name "/proc/self/fd/{n}/m.db"
// goes through the held folder's descriptor whatever the folder's path
// names by now, and so do the journal, log and index SQLite names from it.
// SQLite's own file system would turn the name into the path it resolves to
// and open that, which after another drive is mounted at the same place is
// the other drive's file.
#pragma once

namespace vaskel::playlist {

// The name of the file system for sqlite3_open_v2, registered on first use
// (not as the default): SQLite's default Unix one, except that an absolute
// name is kept as it is given.
const char* held_folder_vfs();

}  // namespace vaskel::playlist

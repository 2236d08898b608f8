// The one process-wide SQLite setting, made by every program's main before
// any other SQLite call.
#pragma once

#include "common/result.hpp"

namespace vaskel::library {

// Turns off URI file names. Debian's SQLite is built with them on, which
// would let a chosen folder whose path begins "file:" or holds "?mode=rwc"
// change how a database opens; every path must be a plain file name.
// Fails when SQLite was already initialised.
Result<void> disable_sqlite_uri_names();

}  // namespace vaskel::library

// Whether this process could write a library at all: a write creates its
// journal or log beside m.db in the database folder (or opens the one left
// there), changes m.db and removes the journal, which a drive that is
// write-protected or mounted read-only, a folder or file this user may not
// write, or one marked immutable or append-only, refuses. Asked of the system for this process's
// own rights (root's included), without writing anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vaskel::library {

inline constexpr std::string_view kUnwritableWarning =
    "m.db cannot be written: {}. Editing is disabled; the library remains available for read-only browsing.";

// None when the folder `database_folder` takes new files and lets them be
// removed, and `main_database` (when there is one; links followed) and the
// journal, log or index left beside it, if any, may be written. Otherwise
// what stops it, the first found of: "its folder Database2 is marked
// immutable (chattr +i)", "its folder Database2 is marked append-only
// (chattr +a), so the journal a write makes there could not be removed",
// "the drive holding the library is write-protected or mounted read-only",
// "this user may not create files in its folder Database2", "it is marked
// immutable (chattr +i)", "it is marked append-only (chattr +a), so what it
// holds cannot be changed", "this user may not change it", then the same
// three of a side file named as "“m.db-journal” beside it", or "“m.db-wal”
// beside it is a symbolic link, which SQLite does not follow to a file of
// its own" (for a link to nothing or to an empty file: one to anything else
// is an active transaction file already). A folder or file the system cannot answer for (it is gone, a name
// too long) is not judged here.
std::optional<std::string> why_unwritable(const std::filesystem::path& database_folder,
                                          const std::optional<std::filesystem::path>& main_database);

}  // namespace vaskel::library

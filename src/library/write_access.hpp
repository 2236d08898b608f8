// Whether this process could write a library at all: a write creates its
// journal or log beside m.db in the database folder and changes m.db, which
// a drive that is write-protected or mounted read-only, or a folder or file
// this user may not write, refuses. Asked of the system for this process's
// own rights (root's included), without writing anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vaskel::library {

inline constexpr std::string_view kUnwritableWarning =
    "m.db cannot be written: {}. Editing is disabled; the library remains available for read-only browsing.";

// None when the folder `database_folder` takes new files and `main_database`
// (when there is one; links followed) may be written. Otherwise what stops
// it, the first found of: "the drive holding the library is write-protected
// or mounted read-only", "this user may not create files in its folder
// Database2", "this user may not change it". A folder or file the system
// cannot answer for (it is gone, a name too long) is not judged here.
std::optional<std::string> why_unwritable(const std::filesystem::path& database_folder,
                                          const std::optional<std::filesystem::path>& main_database);

}  // namespace vaskel::library

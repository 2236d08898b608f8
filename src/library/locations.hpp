// Where a library lives: the fixed names of an Engine DJ library and the
// rules that turn whatever path the user chose (a drive root, the folder
// holding the library, the library folder, its database folder) into the
// library folder, its database files and its transaction (companion) files.
//
// Everything here only lists folders and reads metadata, anew on every call;
// nothing opens a file or reports a file-system error. An unreadable folder
// simply holds nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vaskel::library {

inline constexpr std::string_view kLibraryFolderName = "Engine Library";
inline constexpr std::string_view kDatabaseFolderName = "Database2";
inline constexpr std::string_view kMainDatabaseName = "m.db";
inline constexpr std::string_view kHistoryDatabaseName = "hm.db";

// The library folder under `path`, or none. Tried in order: `path` holds an
// "Engine Library" folder (returned as joined); `path` is named "Engine
// Library" in any ASCII case (returned unchanged); `path` is a "Database2"
// folder inside one (its parent is returned). Each rule needs a database file
// in the database folder.
std::optional<std::filesystem::path> resolve_library_root(const std::filesystem::path& path);

// A name whose extension is "db" in any ASCII case.
bool has_db_name(const std::filesystem::path& path);

// A regular file (links followed) with such a name.
bool is_db_file(const std::filesystem::path& path);

// The database files directly inside `folder`, ordered by name without
// regard to ASCII case; empty when the folder cannot be listed.
//
// Names equal but for case ("m.db" beside "M.DB" on a case-sensitive file
// system) are ordered by their exact bytes rather than left in listing
// order, so that every reader and the writer pick the same file.
std::vector<std::filesystem::path> list_db_files(const std::filesystem::path& folder);

// Less-than on the file names, ASCII-lower-cased, byte by byte.
bool compare_names_case_insensitive(const std::filesystem::path& a, const std::filesystem::path& b);

// The first of list_db_files(folder) named "m.db" in any ASCII case.
std::optional<std::filesystem::path> find_main_db(const std::filesystem::path& folder);

inline constexpr std::string_view kNoLibraryMessage =
    "The selected drive no longer contains an Engine DJ library.";
inline constexpr std::string_view kNoMainDatabaseMessage =
    "The selected Engine DJ library has no m.db.";

// The main database of the library under `media_root`, or one of the two
// messages above.
Result<std::filesystem::path> locate_library_database(const std::filesystem::path& media_root);

// The transaction files beside the databases of one folder, as path texts
// (the folder as given joined with the name found on disk), each list in
// byte order.
struct CompanionFiles {
  // Non-empty, or of unreadable size, or no regular file at all (a FIFO,
  // socket, device or folder, never opened): a database is in use or was
  // not closed cleanly. These withhold editing.
  std::vector<std::string> active;
  // Empty files, and an index ("-shm") beside an empty log or none that
  // no connection has open (wal_index_use.hpp): harmless leftovers.
  std::vector<std::string> dormant;
  bool operator==(const CompanionFiles&) const = default;
};

// A file whose ASCII-lower-cased name ends in ".db-wal", ".db-shm" or
// ".db-journal"; what precedes the ending is not examined.
bool is_companion_name(std::string_view name);

// The entries of `folder` (links followed) with a companion name, from
// their metadata: none is opened, but for an index asked whether it is in
// use as wal_index_in_use allows.
CompanionFiles collect_companion_files(const std::filesystem::path& folder);

}  // namespace vaskel::library

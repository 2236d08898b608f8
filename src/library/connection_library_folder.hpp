// The library folder of an open main database, for the stages that get
// only a connection: the folder two levels above the database file
// ("Engine Library/Database2/m.db"), whatever the folders are called.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

// The two failures, each stage with its own wording.
struct LibraryFolderMessages {
  std::string_view no_file_name;  // SQLite names no file for "main", or not as UTF-8
  std::string_view too_shallow;   // fewer than two folders above the file
};

Result<std::filesystem::path> connection_library_folder(const Connection& connection,
                                                        const LibraryFolderMessages& messages);

}  // namespace vaskel::library

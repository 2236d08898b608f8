// The library folder of an open main database, for the stages that get
// only a connection: the folder two levels above the database file
// ("Engine Library/Database2/m.db"), whatever the folders are called.
//
// It is read from the path the connection was opened on, which the
// library locator built from the media root (locate_library_database), so
// every stage of a command derives the same library folder from the root
// by the same rule, links left as the root reaches them. SQLite's own name
// for the file is not used: it resolves links, which would put the catalog
// beside a linked library folder's target while the writer's checks look
// beside the link.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

// The two failures, each stage with its own wording.
struct LibraryFolderMessages {
  std::string_view no_file_name;  // the connection was opened on no file, or its name is no UTF-8
  std::string_view too_shallow;   // fewer than two folders above the file
};

Result<std::filesystem::path> connection_library_folder(const Connection& connection,
                                                        const LibraryFolderMessages& messages);

}  // namespace vaskel::library

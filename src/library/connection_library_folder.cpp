#include "library/connection_library_folder.hpp"

#include <sqlite3.h>

#include <string>

#include "common/path_names.hpp"
#include "common/text.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

Result<fs::path> connection_library_folder(const Connection& connection,
                                           const LibraryFolderMessages& messages) {
  // An in-memory or temporary database has the empty name.
  const char* name = sqlite3_db_filename(connection.handle(), "main");
  const std::string file = name ? name : "";
  if (file.empty() || !is_valid_utf8(file)) return fail(std::string(messages.no_file_name));
  const auto database_folder = parent_folder(fs::path(file));
  const auto library_folder = database_folder ? parent_folder(*database_folder) : std::nullopt;
  if (!library_folder) return fail(std::string(messages.too_shallow));
  return *library_folder;
}

}  // namespace vaskel::library

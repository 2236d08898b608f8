/*
 * Climbs two levels from the connection's database path, failing in the caller's wording when
 * there is no usable path or too few levels.
 */
#include "library/connection_library_folder.hpp"

#include <string>

#include "common/path_names.hpp"
#include "common/text.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

Result<fs::path> connection_library_folder(const Connection& connection,
                                           const LibraryFolderMessages& messages) {
  // An in-memory or temporary database has no file.
  const fs::path& file = connection.file();
  if (file.empty() || !is_valid_utf8(file.native())) return fail(std::string(messages.no_file_name));
  const auto database_folder = parent_folder(file);
  // A missing parent at either step leaves this empty, so both cases end in the too_shallow
  // failure.
  const auto library_folder = database_folder ? parent_folder(*database_folder) : std::nullopt;
  if (!library_folder) return fail(std::string(messages.too_shallow));
  return *library_folder;
}

}  // namespace vaskel::library

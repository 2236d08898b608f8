#include "library/drive_detection.hpp"

#include <system_error>

#include "common/text.hpp"
#include "library/locations.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

void to_json(OrderedJson& json, const DetectedMedia& media) {
  json = OrderedJson{
      {"root", media.root},
      {"libraryPath", media.library_path},
      {"databasePath", media.database_path},
      {"mainDatabasePresent", media.main_database_present},
  };
}

std::optional<DetectedMedia> detect_candidate(const fs::path& root) {
  const auto library = resolve_library_root(root);
  if (!library) return std::nullopt;
  const fs::path database_folder = *library / kDatabaseFolderName;
  const auto main_database = find_main_db(database_folder);
  // A path whose lossy text names another folder could not be opened again:
  // such a drive is left out, and picked by hand it is refused with a reason.
  if (!is_valid_utf8(library->native())) return std::nullopt;
  return DetectedMedia{
      .root = path_text(root),
      .library_path = path_text(*library),
      .database_path = path_text(main_database ? *main_database : database_folder / kMainDatabaseName),
      .main_database_present = main_database.has_value(),
  };
}

std::vector<DetectedMedia> detect_engine_media(std::span<const fs::path> roots) {
  std::vector<DetectedMedia> found;
  for (const fs::path& root : roots) {
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    if (error || !fs::exists(status)) continue;
    if (auto media = detect_candidate(root)) found.push_back(std::move(*media));
  }
  return found;
}

}  // namespace vaskel::library

#include "library/detail/side_file_walk.hpp"

#include <system_error>
#include <vector>

namespace vaskel::library::detail {

namespace fs = std::filesystem;

void walk_side_files(const fs::path& start,
                     const std::function<void(const fs::path& file,
                                              std::optional<std::uintmax_t> size)>& visit) {
  // Folders still to list; one listing is open at a time. The recursive
  // iterator of std::filesystem cannot go on past a subfolder that fails.
  std::vector<fs::path> folders = {start};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      const fs::directory_entry& entry = *entries;
      std::error_code status_error;
      const fs::file_status status = entry.symlink_status(status_error);
      if (status_error) continue;
      if (fs::is_directory(status)) {
        folders.push_back(entry.path());
      } else if (fs::is_regular_file(status)) {
        std::error_code size_error;
        const std::uintmax_t size = entry.file_size(size_error);
        visit(entry.path(), size_error ? std::nullopt : std::optional<std::uintmax_t>(size));
      }
    }
  }
}

}  // namespace vaskel::library::detail

#include "library/detail/side_file_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.hpp"

namespace vaskel::library::detail {

namespace {

// A folder's listing, read through its descriptor: a stems folder holds a
// file per track, and each entry is looked at by its name below the
// folder rather than by a path walked from the root.
class Listing {
 public:
  Listing(const std::string& folder, bool follow) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW);
    platform::UniqueFd fd(::open(folder.c_str(), flags));
    if (!fd.valid()) return;
    entries_ = ::fdopendir(fd.get());
    if (entries_ != nullptr) static_cast<void>(fd.release());  // the listing owns it now
  }
  ~Listing() {
    if (entries_ != nullptr) ::closedir(entries_);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  const dirent* next() { return entries_ != nullptr ? ::readdir(entries_) : nullptr; }

  // The entry's own status, not its target's.
  bool status_of(const char* name, struct stat& status) const {
    return ::fstatat(::dirfd(entries_), name, &status, AT_SYMLINK_NOFOLLOW) == 0;
  }

 private:
  DIR* entries_ = nullptr;
};

}  // namespace

void walk_side_files(const std::filesystem::path& start,
                     const std::function<void(std::string_view name, std::optional<std::uintmax_t> size)>& visit) {
  // Folders still to list; one listing is open at a time.
  std::vector<std::string> folders = {start.native()};
  bool at_start = true;
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    Listing listing(folder, std::exchange(at_start, false));
    while (const dirent* entry = listing.next()) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat status {};
      const bool known = entry->d_type != DT_UNKNOWN;
      if (!known && !listing.status_of(entry->d_name, status)) continue;
      const bool is_folder = known ? entry->d_type == DT_DIR : S_ISDIR(status.st_mode);
      const bool is_file = known ? entry->d_type == DT_REG : S_ISREG(status.st_mode);
      if (is_folder) {
        folders.push_back(folder + (folder.ends_with('/') ? "" : "/") + std::string(name));
      } else if (is_file) {
        const bool sized = !known || (listing.status_of(entry->d_name, status) && S_ISREG(status.st_mode));
        visit(name, sized ? std::optional<std::uintmax_t>(status.st_size) : std::nullopt);
      }
    }
  }
}

}  // namespace vaskel::library::detail

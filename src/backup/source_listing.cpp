/*
 * Picks the folder a backup is taken from and feeds its regular files to a visitor one by one.
 * for_each_backup_source_file gets its starting point from backup_base_folder, then hands
 * walk_tree a callback that decides for each entry whether to drop it, pass over it or visit it.
 * The exclusion tests compare names and paths as text and always measure against the chosen root,
 * even when the walk starts deeper, in the database folder.
 */
#include "backup/source_listing.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "backup/detail/tree_walk.hpp"
#include "common/file_io.hpp"
#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/locations.hpp"

namespace vaskel::backup {

namespace fs = std::filesystem;
using platform::DirectoryEntry;
using platform::FileType;

namespace {

constexpr std::array<std::string_view, 6> kVolumeEntryNames = {
    ".Trashes", ".fseventsd", "$RECYCLE.BIN", ".Spotlight-V100", "System Volume Information", ".Trash"};
// Followed by the owner's numeric user id.
constexpr std::string_view kUserTrashPrefix = ".Trash-";
constexpr std::string_view kLostAndFound = "lost+found";

constexpr std::string_view kReadFailure = "Cannot read backup source: IO error for operation on {}: {}";

// The size test matters because all_of holds for an empty range: ".Trash-1000" matches, while a
// bare ".Trash-" and ".Trash-old" do not.
bool is_user_trash_name(std::string_view name) {
  if (!name.starts_with(kUserTrashPrefix) || name.size() == kUserTrashPrefix.size()) return false;
  const std::string_view uid = name.substr(kUserTrashPrefix.size());
  return std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_volume_entry(const fs::path& entry, const fs::path& volume_root) {
  // An entry without a last component becomes "", which matches none of the names below.
  const std::string name = last_component_text(entry).value_or("");
  // Both sides are normalized so that a root spelled "/media/usb/" or "/media/./usb" still matches
  // "/media/usb/lost+found".
  if (name == kLostAndFound) return entry.lexically_normal() == (volume_root / kLostAndFound).lexically_normal();
  return is_user_trash_name(name) ||
         std::find(kVolumeEntryNames.begin(), kVolumeEntryNames.end(), name) != kVolumeEntryNames.end();
}

bool is_ignored_volume_entry(const fs::path& entry, const fs::path& volume_root) {
  return last_component_text(entry).value_or("").starts_with(kRestoreWorkFolderPrefix) ||
         is_volume_entry(entry, volume_root);
}

std::optional<fs::path> backup_base_folder(const fs::path& root, BackupMode mode) {
  const auto library = library::resolve_library_root(root);
  if (!library) return std::nullopt;
  // The library is resolved in complete mode too, so a root without one is refused there as well.
  return mode == BackupMode::Complete ? root : *library / library::kDatabaseFolderName;
}

Result<std::uint64_t> for_each_backup_source_file(platform::FileSystem& files, const fs::path& root,
                                                  BackupMode mode, const SourceFileVisitor& visit) {
  const auto base = backup_base_folder(root, mode);
  if (!base) return fail("The selected source no longer contains an Engine DJ library.");
  std::uint64_t visited = 0;
  auto walked = detail::walk_tree(
      files, *base, kReadFailure,
      [&](const fs::path& path, const DirectoryEntry& entry) -> Result<bool> {
        // Tested before the type, so an excluded name also keeps out a regular file, not just a
        // folder.
        if (is_ignored_volume_entry(path, root)) return false;
        if (entry.type != FileType::Regular) return true;
        ++visited;
        if (auto visited_file = visit(path); !visited_file) return std::move(visited_file).error();
        return true;
      },
      detail::ListingOrder::ByName);
  if (!walked) return std::move(walked).error();
  // Reached only after a walk without errors, so an unreadable folder is reported as such and not
  // as an empty source.
  if (visited == 0) return fail("The selected backup source contains no files.");
  return visited;
}

std::string backup_source_name(const fs::path& root) {
  // Trimming serves the emptiness test alone; a name with outer spaces keeps them.
  const std::optional<std::string> name = file_name_text(root);
  if (!name || trim_white_space(*name).empty()) return std::string(kDefaultSourceName);
  return sanitize_archive_name(*name);
}

std::string sanitize_archive_name(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    // The replaced characters are all ASCII, so bytes of multi-byte UTF-8 letters never match:
    // "A/B: mix?" becomes "A_B_ mix_".
    if (std::string_view(R"("*/:<>?\|)").find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

}  // namespace vaskel::backup

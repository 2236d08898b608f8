#include "backup/detail/tree_walk.hpp"

#include <vector>

#include "common/fill.hpp"
#include "common/text.hpp"

namespace vaskel::backup::detail {

namespace fs = std::filesystem;
using platform::DirectoryEntry;

namespace {

Result<std::vector<DirectoryEntry>> read_folder(platform::FileSystem& files, const fs::path& folder,
                                                std::string_view read_failure) {
  const auto failure = [&](const platform::OsError& error) {
    return fail(fill_in(read_failure, path_text(folder), error.text()));
  };
  auto reader = files.open_directory(folder);
  if (!reader) return failure(reader.error());
  std::vector<DirectoryEntry> entries;
  for (;;) {
    auto entry = (*reader)->next();
    if (!entry) return failure(entry.error());
    if (!*entry) return entries;
    entries.push_back(std::move(**entry));
  }
}

}  // namespace

Result<void> walk_tree(platform::FileSystem& files, const fs::path& base, std::string_view read_failure,
                       const TreeVisitor& visit) {
  struct Level {
    fs::path folder;
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
  };
  auto top = read_folder(files, base, read_failure);
  if (!top) return std::move(top).error();
  std::vector<Level> levels;
  levels.push_back({base, std::move(top).value()});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const DirectoryEntry& entry = level.entries[level.next++];
    fs::path path = level.folder / entry.name;
    const auto descend = visit(path, entry);
    if (!descend) return descend.error();
    if (!*descend || entry.type != platform::FileType::Directory) continue;
    auto below = read_folder(files, path, read_failure);
    if (!below) return std::move(below).error();
    levels.push_back({std::move(path), std::move(below).value()});
  }
  return {};
}

}  // namespace vaskel::backup::detail

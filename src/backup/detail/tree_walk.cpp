/*
 * Walks a folder tree depth first, with a stack of levels in place of recursion. Each folder is
 * listed whole and its reader released before its entries are visited, so a deep tree does not
 * hold one open reader per level. A folder is visited before its contents, the visitor's answer
 * decides whether it is entered, and `base` itself is not visited. The first failure, from a
 * listing or the visitor, ends the walk.
 */
#include "backup/detail/tree_walk.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/fill.hpp"
#include "common/text.hpp"

namespace vaskel::backup::detail {

namespace fs = std::filesystem;
using platform::DirectoryEntry;

namespace {

// One folder's entries: their names one after the other in `names`.
struct Listing {
  // Offsets rather than views, because `names` may move its bytes as it grows.
  struct Entry {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
    platform::FileType type = platform::FileType::Other;
  };
  std::string names;
  std::vector<Entry> entries;

  std::string_view name(const Entry& entry) const { return std::string_view(names).substr(entry.begin, entry.size); }
};

Result<Listing> read_folder(platform::FileSystem& files, const fs::path& folder, std::string_view read_failure,
                            ListingOrder order) {
  const auto failure = [&](const platform::OsError& error) {
    return fail(fill_in(read_failure, path_text(folder), error.text()));
  };
  auto reader = files.open_directory(folder);
  if (!reader) return failure(reader.error());
  Listing listing;
  for (;;) {
    auto entry = (*reader)->next();
    if (!entry) return failure(entry.error());
    if (!*entry) break;
    const std::string& name = (*entry)->name.native();
    listing.entries.push_back({static_cast<std::uint32_t>(listing.names.size()),
                               static_cast<std::uint32_t>(name.size()), (*entry)->type});
    listing.names += name;
  }
  if (order == ListingOrder::ByName) {
    // Compares bytes, so "Zoo" comes before "apple". Only the entries are reordered; `names` stays
    // as it is and the offsets stay valid.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [&](const Listing::Entry& a, const Listing::Entry& b) { return listing.name(a) < listing.name(b); });
  }
  return listing;
}

}  // namespace

Result<void> walk_tree(platform::FileSystem& files, const fs::path& base, std::string_view read_failure,
                       const TreeVisitor& visit, ListingOrder order) {
  struct Level {
    fs::path folder;
    Listing listing;
    std::size_t next = 0;
  };
  auto top = read_folder(files, base, read_failure, order);
  if (!top) return std::move(top).error();
  std::vector<Level> levels;
  levels.push_back({base, std::move(top).value()});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.listing.entries.size()) {
      levels.pop_back();
      continue;
    }
    // Moved on before the visit, so that the walk resumes at the following entry once a folder
    // entered here has been popped.
    const Listing::Entry& listed = level.listing.entries[level.next++];
    const DirectoryEntry entry{fs::path(level.listing.name(listed)), listed.type};
    fs::path path = level.folder / entry.name;
    const auto descend = visit(path, entry);
    if (!descend) return descend.error();
    // A true answer for anything not listed as a directory has no effect.
    if (!*descend || entry.type != platform::FileType::Directory) continue;
    auto below = read_folder(files, path, read_failure, order);
    if (!below) return std::move(below).error();
    // Growing the stack may move the levels, so `level` and `listed` must not be used after this.
    levels.push_back({std::move(path), std::move(below).value()});
  }
  return {};
}

}  // namespace vaskel::backup::detail

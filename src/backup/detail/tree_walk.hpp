// The one directory walker of the backups: depth first, each folder's
// entries right after the folder, in the order the file system lists them
// or in the order of their names, links never followed. A folder's listing
// is read whole before anything below it is opened, so one folder is open
// at a time however deep the tree goes, and the order in which a failure is
// met is the listing's. A listing is held as its names' bytes in one
// buffer and a few bytes more a name: a folder of a hundred thousand files
// costs little more than its names.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup::detail {

// Called for every entry below the base folder (never the base itself)
// with its full path; answers whether to go into it, which only a folder's
// answer decides. Its failure ends the walk.
using TreeVisitor = std::function<Result<bool>(const std::filesystem::path&, const platform::DirectoryEntry&)>;

enum class ListingOrder {
  AsListed,
  // Ascending by the bytes of the names: the paths are met in ascending
  // order component by component.
  ByName,
};

// Walks `base`. A folder that cannot be opened or read on ends the walk
// with `read_failure` filled with the folder's path text and the system's
// error text (e.g. "Cannot read backup source: IO error for operation on
// {}: {}"); nothing is skipped.
Result<void> walk_tree(platform::FileSystem& files, const std::filesystem::path& base,
                       std::string_view read_failure, const TreeVisitor& visit,
                       ListingOrder order = ListingOrder::AsListed);

}  // namespace vaskel::backup::detail

#include "playlist/held_folder_vfs.hpp"

#include <sqlite3.h>

#include <cstring>

namespace vaskel::playlist {

namespace {

constexpr const char* kName = "vaskel-held-folder";

int keep_absolute_name(sqlite3_vfs*, const char* name, int room, char* out) {
  const std::size_t length = std::strlen(name);
  if (name[0] != '/' || length >= static_cast<std::size_t>(room)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

// A copy of the default file system under its own name: its files are the
// default one's, which finds its methods through the copied application
// data, so only the naming of the database changes.
sqlite3_vfs copy_of_default() {
  sqlite3_vfs copy = *sqlite3_vfs_find(nullptr);
  copy.zName = kName;
  copy.xFullPathname = keep_absolute_name;
  copy.pNext = nullptr;
  return copy;
}

}  // namespace

const char* held_folder_vfs() {
  static sqlite3_vfs vfs = copy_of_default();
  // Should it fail, an open through this name fails with "no such vfs".
  [[maybe_unused]] static const int registered = sqlite3_vfs_register(&vfs, 0);
  return kName;
}

}  // namespace vaskel::playlist

// How a connection names its database to SQLite: the file name, and the
// SQLite file system that opens it (none: SQLite's default).
#pragma once

#include <filesystem>
#include <utility>

namespace vaskel::library {

struct OpenedAs {
  // A plain path converts, opened by SQLite's default file system.
  OpenedAs(std::filesystem::path file_name, const char* file_system = nullptr)  // NOLINT(google-explicit-constructor)
      : name(std::move(file_name)), vfs(file_system) {}
  std::filesystem::path name;
  const char* vfs;
};

}  // namespace vaskel::library

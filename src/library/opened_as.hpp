// How a connection names its database to SQLite: the file name, and the
// SQLite file system that opens it (none: SQLite's default). A path does
// not become one unasked: the readers take a plain path as well, the
// editing connection only this, as the write location gives it (the name
// in the held folder, with its file system).
#pragma once

#include <filesystem>
#include <utility>

namespace vaskel::library {

struct OpenedAs {
  explicit OpenedAs(std::filesystem::path file_name, const char* file_system = nullptr)
      : name(std::move(file_name)), vfs(file_system) {}
  std::filesystem::path name;
  const char* vfs;
};

}  // namespace vaskel::library

// What tells one file from another, across drives too: the device and the
// inode that a path names. Looked up by name alone, never by opening the
// file: closing a descriptor of a database file would drop every record
// lock this process holds on it, SQLite's included.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vaskel::library {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

// The regular file `path` names now (links followed), or none.
std::optional<FileIdentity> identify_file(const std::filesystem::path& path);

}  // namespace vaskel::library

// What tells one file from another, across drives too: the device and the
// inode that a path names. Looked up by name alone, never by opening the
// file: closing a descriptor of a database file would drop every record
// lock this process holds on it, SQLite's included.
#pragma once

#include <sys/stat.h>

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

// The file of `status` when it is a regular file, or none.
std::optional<FileIdentity> regular_file_identity(const struct stat& status);

// The regular file `path` names now (links followed), or none.
std::optional<FileIdentity> identify_file(const std::filesystem::path& path);

// Whether one of this process's descriptors is open on `file`: looked at
// through the descriptors' own names, which stat follows to the open file
// itself, so nothing is opened.
bool open_in_this_process(const FileIdentity& file);

}  // namespace vaskel::library

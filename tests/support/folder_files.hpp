// Whole files and folders as tests look at them: read, damaged on purpose,
// and snapshotted so a test can show that an operation changed nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::testing {

std::string read_file_bytes(const std::filesystem::path& path);

// Creates the file or replaces its content; throws when it cannot.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Builds entries below `base`, making folders on the way: "a/b/" is a
// folder, "x -> y" a symbolic link to y, "name=N" a file of N bytes,
// anything else an empty file.
void make_tree(const std::filesystem::path& base, const std::vector<std::string>& entries);

// Writes `bytes` over the file's own from `offset` on; the file keeps its
// other bytes (and grows only when the bytes reach past its end).
void overwrite_file_bytes(const std::filesystem::path& path, std::uint64_t offset,
                          std::string_view bytes);

// Every entry below `folder`, by relative path: a file's bytes, a folder as
// "<folder>", a symbolic link as "<link to TARGET>", a FIFO, socket or
// device as "<special file>" (never opened).
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot snapshot_folder(const std::filesystem::path& folder);

}  // namespace vaskel::testing

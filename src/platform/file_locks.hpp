// The record locks this process holds on a file it has open, as the
// kernel lists them beside each of its descriptors (/proc/self/fdinfo: the
// locks taken through that descriptor): found without opening the file,
// since closing a descriptor of a file drops every record lock this
// process holds on it. Read per descriptor rather than from /proc/locks,
// which lists every lock of the system a page at a time and repeats or
// skips lines while other processes lock and unlock meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::platform {

struct FileLock {
  std::string kind;        // "POSIX", "OFDLCK", "FLOCK", ...
  bool exclusive = false;  // WRITE rather than READ
  std::int64_t pid = 0;    // as this process's namespace numbers it; -1 for open-file-description locks
  std::uint64_t start = 0;
  std::optional<std::uint64_t> end;  // the last byte; none: to the end of the file
  bool operator==(const FileLock&) const = default;

  bool covers(std::uint64_t byte) const { return byte >= start && (!end || byte <= *end); }
  // A record lock of this process (the kind SQLite takes), not one of an
  // open file description.
  bool own() const;
};

// The locks of a descriptor's information text, in the listed order: its
// "lock:" lines; locks waited for (the "->" lines) and lines of another
// shape are left out.
std::vector<FileLock> parse_file_locks(std::string_view fdinfo);

// This process's locks on the file of this `device` and `inode` (as stat
// numbers them), gathered beside every descriptor of the process open on
// it, ordered by their first byte; none when no descriptor of this process
// is open on that file.
std::optional<std::vector<FileLock>> own_locks_on_open_file(std::uint64_t device, std::uint64_t inode);

}  // namespace vaskel::platform

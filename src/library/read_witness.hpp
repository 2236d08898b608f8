// What tells a read that another program wrote the database while this
// process read it. A WAL library is read from its own file alone, without
// locks, while Engine DJ may be writing it and merging its log into that
// very file: such a read can meet pages of two moments and find them
// "malformed" or inconsistent although the library is sound. The answer
// then names the cause the user can act on.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace vaskel::library {

inline constexpr std::string_view kWrittenWhileReadMessage =
    "Another program (such as Engine DJ) was writing the library while it was being read, so what was read "
    "does not hold together. Close the other program and open the library again.";

// Taken before a read by stat() alone, which opens nothing: a descriptor
// opened and closed beside SQLite's would drop its locks.
class ReadWitness {
 public:
  explicit ReadWitness(std::filesystem::path database);
  // Whether another program was writing: a non-empty "-wal" or "-journal"
  // beside the database when this was taken or now, or the database file
  // itself not the same file of the same size and time as then.
  bool saw_another_writer() const;
  // Whether SQLite's failure `code` (extended) is one a torn read meets, the
  // file damaged or no database, while another program was writing.
  bool explains(int code) const;

 private:
  struct Look {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool side_file_written = false;
  };
  static Look look_at(const std::filesystem::path& database);

  std::filesystem::path database_;
  Look before_;
};

}  // namespace vaskel::library

// Another program on a library: SQLite's own shell (sqlite3), run once on a
// database with one SQL text and no busy timeout, in a process of its own,
// as Engine DJ or a sync tool would open the library beside the product.
// Also the record locks that this test process holds on a file, as the
// kernel lists them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_locks.hpp"

namespace vaskel::platform {

// For the tests' messages: "POSIX WRITE pid 12 bytes 1073741824-1073741824".
void PrintTo(const FileLock& lock, std::ostream* out);

}  // namespace vaskel::platform

namespace vaskel::testing {

struct ShellRun {
  int status = -1;     // the exit status; -1 when it did not exit
  std::string output;  // standard output and error together
};

ShellRun run_sqlite_shell(const std::filesystem::path& database, std::string_view sql);

// This process's locks on the file `path` names, in the kernel's order;
// none when the process has no descriptor of it open.
std::vector<platform::FileLock> own_locks_on(const std::filesystem::path& path);

}  // namespace vaskel::testing

// The anchor of the library benchmarks: the sqlite3 shell (the Debian
// package sqlite3) running one statement on the same database in the same
// run, read-only, or a script, its rows thrown away, process start
// included.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace vaskel::bench {

// Seconds of one run of the shell; throws when it does not run or fails.
double time_sqlite_shell(const std::filesystem::path& database, std::string_view sql);

// The same for a script that opens its databases itself, run to its end or
// to its first error.
double time_sqlite_script(const std::filesystem::path& script);

// The middle value (the mean of the two middle ones for an even count).
double median(std::vector<double> values);

}  // namespace vaskel::bench

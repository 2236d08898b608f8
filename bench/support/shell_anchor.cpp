/*
 * Passes sqlite3 command lines to run_program, returns the seconds it reports, and reduces
 * repeated timings to their middle value.
 */
#include "support/shell_anchor.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "support/backup_bench_library.hpp"

namespace vaskel::bench {

double time_sqlite_shell(const std::filesystem::path& database, std::string_view sql) {
  return run_program({"sqlite3", "-readonly", database.string(), std::string(sql)}, database.parent_path())
      .seconds;
}

double time_sqlite_script(const std::filesystem::path& script) {
  return run_program({"sqlite3", "-bail", ":memory:", ".read '" + script.string() + "'"}, script.parent_path()).seconds;
}

double median(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("median of nothing");
  std::sort(values.begin(), values.end());
  // Values 4, 1, 3, 2 sort to 1, 2, 3, 4; middle is 2, so the result is (2 + 3) / 2 = 2.5.
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace vaskel::bench

// How long the library screen and the writer's gate wait for a library that
// another process holds under an exclusive lock: one busy budget for the
// whole inspection, where each of its statements used to wait a budget of
// its own. The anchor is the sqlite3 shell waiting out SQLite's own busy
// timeout of the same length on one statement of the same database.
//
//   locked_library_bench
//
// Makes a small library in a temporary folder (removed after), holds it
// from a child process with BEGIN EXCLUSIVE, and prints both times.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "library/busy_budget.hpp"
#include "library/media_inspection.hpp"
#include "support/bench_process.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSchema =
    "CREATE TABLE Information (uuid TEXT, schemaVersionMajor INTEGER, schemaVersionMinor INTEGER, "
    "schemaVersionPatch INTEGER);"
    "INSERT INTO Information VALUES ('bench', 3, 0, 2);"
    "CREATE TABLE Track (id INTEGER PRIMARY KEY, originDatabaseUuid TEXT, originTrackId INTEGER, path TEXT);"
    "CREATE TABLE Playlist (id INTEGER PRIMARY KEY, title TEXT, parentListId INTEGER, isPersisted INTEGER, "
    "nextListId INTEGER, lastEditTime TEXT, isExplicitlyExported INTEGER);"
    "CREATE TABLE PlaylistEntity (id INTEGER PRIMARY KEY, listId INTEGER, trackId INTEGER, databaseUuid TEXT, "
    "nextEntityId INTEGER, membershipReference INTEGER);";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool make_library(const fs::path& database) {
  sqlite3* db = nullptr;
  const bool made = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return made;
}

// A child process that holds `database` under BEGIN EXCLUSIVE until its
// pipe closes; its pid, once the lock is taken, or -1.
pid_t hold_exclusively(const fs::path& database, int& release) {
  int ready[2];
  int hold[2];
  if (pipe(ready) != 0 || pipe(hold) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(hold[1]);
    sqlite3* db = nullptr;
    const bool held = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char answer = held ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char ignored;
    while (read(hold[0], &ignored, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  char answer = 'n';
  const bool held = child > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
  release = hold[1];
  return held ? child : -1;
}

}  // namespace

int main() {
  using namespace vaskel;
  if (!bench::prepare_bench_process()) return 2;
  std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const fs::path root = pattern;
  const fs::path database = root / "Engine Library" / "Database2" / "m.db";
  fs::create_directories(database.parent_path());
  int status = 1;
  int release = -1;
  if (make_library(database)) {
    const pid_t holder = hold_exclusively(database, release);
    if (holder > 0) {
      const auto shell_started = Clock::now();
      const std::string shell = "sqlite3 -cmd '.timeout " + std::to_string(library::kBusyBudget.count()) + "' '" +
                                database.string() + "' 'PRAGMA quick_check' >/dev/null 2>&1";
      const int shell_status = std::system(shell.c_str());
      const double shell_seconds = seconds_since(shell_started);

      const auto started = Clock::now();
      const library::BusyBudget budget;
      const auto inspection = library::inspect_engine_media(root, budget);
      const double seconds = seconds_since(started);
      if (inspection) {
        std::printf("inspect_engine_media under an exclusive lock: %.2f s (editable %s, %zu warnings)\n", seconds,
                    inspection->editable ? "true" : "false", inspection->warnings.size());
        std::printf("anchor, sqlite3 shell, one statement with .timeout %lld: %.2f s (exit status %d)\n",
                    static_cast<long long>(library::kBusyBudget.count()), shell_seconds, shell_status);
        status = 0;
      }
      close(release);
      waitpid(holder, nullptr, 0);
    }
  }
  fs::remove_all(root);
  return status;
}

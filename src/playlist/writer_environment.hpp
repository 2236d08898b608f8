// What the playlist writer is given from outside: what the optional folder
// backup is given (the disk, the user's clock, the program's version), how
// long the write may wait, in all, for a database that another program
// holds, and how long the write transaction may run. The command table
// passes the real ones; tests pass a fixed clock and short limits, and may
// change the library at the last moment before the write.
#pragma once

#include <chrono>
#include <functional>

#include "backup/backup_environment.hpp"
#include "library/busy_budget.hpp"
#include "library/connection.hpp"
#include "playlist/write_budget.hpp"

namespace vaskel::playlist {

struct WriterEnvironment {
  backup::BackupEnvironment backup;  // its clock is read once per write, for lastEditTime
  library::BusyBudget busy_budget;  // one command's: shared by every connection the writer opens
  std::chrono::milliseconds write_budget = kWriteBudget;  // from BEGIN IMMEDIATE to COMMIT
  // Called after every gate, just before the editing connection is opened:
  // where tests change the library as another program or the user might
  // while the preview is re-run. None in the program.
  std::function<void()> before_editing;
  // Called after the preview is re-run and the backup asked for is made,
  // just before the last look at whether another program has the library
  // open: where tests open it as such a program would. None in the program.
  std::function<void()> before_idle_check;
  // Called right after the commit, before anything looks at the result:
  // where tests move or change the library as the user might. None in the
  // program.
  std::function<void()> after_commit;
  // Called right after the log of a library in WAL mode was merged, or
  // failed to be, before the editing connection closes: where tests end
  // what kept it from being merged. None in the program.
  std::function<void()> after_merge;
  // Called with the editing connection once it is open: where tests plant
  // temporary triggers, which live on that connection alone and are no
  // part of the library that the gates read, standing for a fault of the
  // write's own statements or a change no gate foresaw. None in the
  // program.
  std::function<void(const library::Connection&)> editing_opened;
};

}  // namespace vaskel::playlist

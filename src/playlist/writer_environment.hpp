// What the playlist writer is given from outside: what the optional folder
// backup is given (the disk, the user's clock, the program's version) and
// how long the write may wait, in all, for a database that another program
// holds. The command table passes the real ones; tests pass a fixed clock
// and a short wait.
#pragma once

#include "backup/backup_environment.hpp"
#include "library/busy_budget.hpp"

namespace vaskel::playlist {

struct WriterEnvironment {
  backup::BackupEnvironment backup;  // its clock is read once per write, for lastEditTime
  library::BusyBudget busy_budget;  // one command's: shared by every connection the writer opens
};

}  // namespace vaskel::playlist

// The set-up a benchmark makes first in main: the part of the programs' own
// (app::prepare_process) that the code it measures depends on, so that it
// runs in the same memory and SQLite settings as in the programs.
#pragma once

namespace vaskel::bench {

// Large blocks mapped apart, then SQLite without URI file names; false,
// with the reason printed, when SQLite refused.
bool prepare_bench_process();

}  // namespace vaskel::bench

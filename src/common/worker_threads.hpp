// How many threads a job of this process spreads over: the cores it may
// run on (taskset, cpusets), not all of the machine's, since more threads
// than cores only wait for each other.
#pragma once

#include <cstddef>

namespace vaskel {

// At least 1.
std::size_t usable_cores();

// The helper threads beside the calling thread, which works too.
inline std::size_t helper_threads() { return usable_cores() - 1; }

}  // namespace vaskel

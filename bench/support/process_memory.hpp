// This process's own peak resident set. getrusage's ru_maxrss is no measure
// for a benchmark's fresh child: exec keeps the peak of the memory it
// replaced, which for a child spawned with shared memory is its parent's.
#pragma once

namespace vaskel::bench {

// VmHWM of this process's memory, in MiB: since the exec or the last
// reset_peak.
double peak_mib();
void reset_peak();

}  // namespace vaskel::bench

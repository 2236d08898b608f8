// The machine's load, as the benchmarks print it beside their figures: the
// host is shared, and a figure means little without what ran beside it.
#pragma once

namespace vaskel::bench {

// The tasks runnable on the machine now (from /proc/loadavg).
int runnable_tasks();

// One line: the load averages, the cores this process may use and the
// runnable tasks, indented by two spaces.
void print_host();

}  // namespace vaskel::bench

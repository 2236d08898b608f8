/*
 * Reads the load from /proc/loadavg and prints it in one line, flushed at once.
 */
#include "support/host_load.hpp"

#include <cstdio>
#include <fstream>
#include <string>

#include "common/worker_threads.hpp"

namespace vaskel::bench {

int runnable_tasks() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen, tasks;
  loadavg >> one >> five >> fifteen >> tasks;
  // The fourth field is runnable/total, so "3/812" gives 3; an empty field makes std::stoi throw.
  return std::stoi(tasks.substr(0, tasks.find('/')));
}

void print_host() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen;
  loadavg >> one >> five >> fifteen;
  std::printf("  host: load average %s %s %s, %zu cores usable by this process, %d runnable tasks\n", one.c_str(),
              five.c_str(), fifteen.c_str(), usable_cores(), runnable_tasks());
  std::fflush(stdout);
}

}  // namespace vaskel::bench

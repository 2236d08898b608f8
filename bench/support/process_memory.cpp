/*
 * Reads the process's peak resident memory from procfs, converting kB to MiB (0 without a VmHWM
 * line), and resets it there.
 */
#include "support/process_memory.hpp"

#include <fstream>
#include <string>

namespace vaskel::bench {

double peak_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace vaskel::bench

// A competing load for benchmarks: processes that loop on a core each
// until this is dropped.
#pragma once

#include <sys/types.h>

#include <vector>

namespace vaskel::bench {

class BusyLoad {
 public:
  explicit BusyLoad(int processes);
  ~BusyLoad();  // ends and reaps them
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::vector<pid_t> children_;
};

}  // namespace vaskel::bench

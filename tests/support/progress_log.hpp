// A progress sink that keeps every report it is given, for tests that
// check which reports a stage makes and in which order.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "common/progress_sink.hpp"

namespace vaskel::testing {

struct StageReport {
  ProgressStage stage = ProgressStage::Preparing;
  std::uint64_t completed = 0;
  std::uint64_t total = 0;
  bool operator==(const StageReport&) const = default;
};

// gtest prints reports as ("scanning", 1, 3).
void PrintTo(const StageReport& report, std::ostream* out);

class ProgressLog {
 public:
  // The sink refers to this log, which must outlive it.
  ProgressSink sink();
  const std::vector<StageReport>& reports() const { return reports_; }

 private:
  std::vector<StageReport> reports_;
};

}  // namespace vaskel::testing

/*
 * Appends each progress call to the log in the order it arrives, and prints a report readably for
 * gtest's failure messages.
 */
#include "support/progress_log.hpp"

namespace vaskel::testing {

void PrintTo(const StageReport& report, std::ostream* out) {
  *out << "(\"" << stage_name(report.stage) << "\", " << report.completed << ", " << report.total
       << ")";
}

ProgressSink ProgressLog::sink() {
  return [this](ProgressStage stage, std::uint64_t completed, std::uint64_t total) {
    reports_.push_back({stage, completed, total});
  };
}

}  // namespace vaskel::testing

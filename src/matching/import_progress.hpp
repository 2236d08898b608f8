// The progress messages of one import preview call, and the reporter that
// sends them on the call's channel. Stages report far more often than the
// page can show (per catalog record, per line, per audio file), so the
// reporter drops most reports: a change of stage and the end of a counted
// stage always go out, other reports of one stage at most once per
// kProgressInterval.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/json.hpp"
#include "common/progress_sink.hpp"
#include "platform/monotonic_clock.hpp"

namespace vaskel::matching {

struct ImportProgress {
  ProgressStage stage = ProgressStage::Preparing;
  std::uint64_t completed = 0;
  std::uint64_t total = 0;  // 0 while the stage is not counted
  bool operator==(const ImportProgress&) const = default;
};

void to_json(OrderedJson& json, const ImportProgress& progress);

// The least time between two messages of one stage, unless the later one
// completes a counted stage.
inline constexpr std::chrono::milliseconds kProgressInterval{120};

// Sends one compact JSON message on the call's channel. May throw; the
// reporter discards whatever it throws.
using ProgressMessageSender = std::function<void(std::string message)>;

// One call's reporter: used from the preview's worker thread alone, so it
// takes no lock. `clock` must outlive it.
class ProgressReporter {
 public:
  ProgressReporter(ProgressMessageSender send, const platform::MonotonicClock& clock);

  // Sends (stage, completed, total) unless it is dropped: same stage as the
  // last message, not the end of a counted stage, and less than
  // kProgressInterval after the last message. A dropped report changes
  // nothing. A message that cannot be written or sent is lost, but counts
  // as sent for the throttle.
  void report_progress(ProgressStage stage, std::uint64_t completed, std::uint64_t total);

  // A sink that forwards every report to report_progress; it refers to this
  // reporter, which must outlive it.
  ProgressSink sink();

 private:
  ProgressMessageSender send_;
  const platform::MonotonicClock& clock_;
  std::optional<ProgressStage> last_stage_;  // none before the first message
  platform::MonotonicClock::TimePoint last_time_;
};

}  // namespace vaskel::matching

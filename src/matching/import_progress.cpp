#include "matching/import_progress.hpp"

#include <exception>

namespace vaskel::matching {

void to_json(OrderedJson& json, const ImportProgress& progress) {
  json = OrderedJson{{"stage", stage_name(progress.stage)},
                     {"completed", progress.completed},
                     {"total", progress.total}};
}

ProgressReporter::ProgressReporter(ProgressMessageSender send, const platform::MonotonicClock& clock)
    : send_(std::move(send)), clock_(clock), last_time_(clock.now()) {}

void ProgressReporter::report_progress(ProgressStage stage, std::uint64_t completed,
                                       std::uint64_t total) {
  if (last_stage_ == stage && (total == 0 || completed != total)) {
    // A reading earlier than the last message's comes out negative and is
    // dropped as if no time had passed.
    const auto elapsed = clock_.now() - last_time_;
    if (elapsed < kProgressInterval) return;
  }
  try {
    send_(compact_json(OrderedJson(ImportProgress{stage, completed, total})));
  } catch (const std::exception&) {
    // Progress is a courtesy to the page: a page that stopped listening
    // must not stop the preview.
  }
  last_stage_ = stage;
  last_time_ = clock_.now();
}

ProgressSink ProgressReporter::sink() {
  return [this](ProgressStage stage, std::uint64_t completed, std::uint64_t total) {
    report_progress(stage, completed, total);
  };
}

}  // namespace vaskel::matching

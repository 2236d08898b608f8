// The callable through which every stage of the import preview reports how
// far it has come. The stages never learn where their reports go.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace vaskel {

// In the order a successful preview makes them.
enum class ProgressStage { Preparing, Scanning, Indexing, Matching, Metadata, Results };

constexpr std::string_view stage_name(ProgressStage stage) {
  switch (stage) {
    case ProgressStage::Preparing: return "preparing";
    case ProgressStage::Scanning: return "scanning";
    case ProgressStage::Indexing: return "indexing";
    case ProgressStage::Matching: return "matching";
    case ProgressStage::Metadata: return "metadata";
    case ProgressStage::Results: return "results";
  }
  return "";
}

// (stage, completed, total); total is 0 while a stage is not counted.
using ProgressSink =
    std::function<void(ProgressStage stage, std::uint64_t completed, std::uint64_t total)>;

}  // namespace vaskel

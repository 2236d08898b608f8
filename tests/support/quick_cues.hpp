// Hot-cue blobs as Engine DJ writes them into PerformanceData.quickCues,
// and damaged or hostile variants of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vaskel::testing {

using Bytes = std::vector<std::uint8_t>;

struct Cue {
  std::string label;
  double position = -1;  // samples; Engine DJ writes -1 for an unset cue
};

// The inflated data: `count` (big-endian, 8 bytes), the records (label
// length, label, big-endian position, colour A R G B) and Engine DJ's
// trailer (adjusted and default main cue). `count` may differ from the
// number of records on purpose.
Bytes cue_data(std::uint64_t count, const std::vector<Cue>& cues);

// The blob: a big-endian 4-byte length of the inflated data, then `data`
// as a zlib stream.
Bytes quick_cues_blob(std::span<const std::uint8_t> data);

// An Engine DJ blob of one cue per position (-1 unset), labelled "Cue N"
// when set.
Bytes engine_quick_cues(const std::vector<double>& positions);

// A blob whose stream inflates to `data` followed by `zeros` zero bytes:
// gigabytes from a few megabytes of blob.
Bytes zlib_bomb_blob(std::span<const std::uint8_t> data, std::uint64_t zeros);

}  // namespace vaskel::testing

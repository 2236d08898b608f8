// The hot cues of a track, as Engine DJ stores them in
// PerformanceData.quickCues: 4 bytes, then a zlib stream whose inflated
// data holds an 8-byte big-endian cue count and that many cue records
// (label length L, L label bytes, a big-endian double position, 4 colour
// bytes), followed by data this system does not read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vaskel::library {

// At most this many cue records are read; a block claiming more counts 0.
inline constexpr std::uint64_t kMaxCueRecords = 32;

// The number of set hot cues: records whose position is finite and not
// below zero. 0 for no block, a damaged stream (a bad checksum included), a
// count of 0 or above 32, or records cut short. A stream that ends early
// counts what it delivered. Memory stays bounded whatever the stream
// inflates to.
std::uint64_t count_hot_cues(std::optional<std::span<const std::uint8_t>> quick_cues);

}  // namespace vaskel::library

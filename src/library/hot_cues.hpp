// The hot cues of a track, as Engine DJ stores them in
// PerformanceData.quickCues: 4 bytes, then a zlib stream whose inflated
// data holds an 8-byte big-endian cue count and that many cue records
// (label length L, L label bytes, a big-endian double position, 4 colour
// bytes), followed by data this system does not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vaskel::library {

// At most this many cue records are read; a block claiming more counts 0.
inline constexpr std::uint64_t kMaxCueRecords = 32;

// The most bytes a block's stream may inflate to. The records read need at
// most 8,584 (the count and 32 records with 255-byte labels) and Engine DJ
// writes 17 more after them (the main cue's two positions and a flag), so
// no sound block comes near it; the rest is room for what a later Engine
// version may append. A stream that goes on past it is damaged: a hostile
// block of a few megabytes can inflate to gigabytes, seconds of work for
// each track of the catalog, where this bounds a block to microseconds.
inline constexpr std::size_t kMaxInflatedQuickCues = 16 * 1024;

// The number of set hot cues: records whose position is finite and not
// below zero. 0 for no block, a damaged stream (a bad checksum included, or
// one inflating past kMaxInflatedQuickCues), a count of 0 or above 32, or
// records cut short. A stream that ends early counts what it delivered.
std::uint64_t count_hot_cues(std::optional<std::span<const std::uint8_t>> quick_cues);

}  // namespace vaskel::library

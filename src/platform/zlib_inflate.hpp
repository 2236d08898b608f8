// zlib streams (RFC 1950) from the drive inflated within a bound: a small
// stored stream can claim to inflate to gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vaskel::platform {

// Inflates `input` to the end of its stream, the first bytes into `kept`
// (how many is returned), the rest into a scratch buffer and dropped, so
// that the stream is still checked whole. None on a damaged stream (a bad
// checksum included) and on one that inflates to more than `limit` bytes in
// all; a stream whose input ends before the stream does counts what it
// gave. `input` holds less than 4 GiB (one zlib count). No heap memory is
// taken.
std::optional<std::size_t> inflate_zlib(std::span<const std::uint8_t> input, std::span<std::uint8_t> kept,
                                        std::size_t limit);

}  // namespace vaskel::platform

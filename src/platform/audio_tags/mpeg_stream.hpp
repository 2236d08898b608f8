// Where an MPEG file's ID3v2 tag is: at the start of the file, or behind
// junk that some programs leave before it (zeros, a stray header), searched
// for up to the first MPEG frame, as long as the junk is not longer than
// kMpegJunkBytesAtMost. A file that starts with a frame has no such tag; a
// tag behind the audio is never looked for.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/audio_tags/bounded_file.hpp"
#include "platform/audio_tags/id3v2_items.hpp"

namespace vaskel::platform::detail {

inline constexpr std::int64_t kMpegJunkBytesAtMost = std::int64_t{64} << 10;

std::optional<Id3v2Tag> leading_id3v2_tag(BoundedFile& file);

// Whether an MPEG audio frame starts at `offset`: a frame header of a
// defined version, layer, bit rate and sample rate, and a header of the same
// version, layer and sample rate where the frame's length says the next
// one begins.
bool is_mpeg_frame_at(BoundedFile& file, std::int64_t offset);

}  // namespace vaskel::platform::detail

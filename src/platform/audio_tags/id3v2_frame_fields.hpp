// The fields of one ID3v2 frame from its body as stored: what the frame's
// flags put around or over them undone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vaskel::platform::detail {

// The body's field bytes: in 2.4 resynchronised when the frame or the whole
// tag (`tag_unsynchronised`) is unsynchronised; its group byte, 2.3's
// decompressed size and 2.4's data length passed over; inflated when the
// frame is compressed (zlib). None for an encrypted frame, for a
// compressed one that does not inflate within the largest item a reader
// reads, and when no bytes are left.
std::optional<std::string> id3v2_frame_fields(std::uint8_t version, bool tag_unsynchronised, std::uint8_t flags,
                                              std::string body);

}  // namespace vaskel::platform::detail

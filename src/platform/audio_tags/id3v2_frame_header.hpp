// The header of one ID3v2 frame: its id, the size of its body and its
// flags, as every version stores them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaskel::platform::detail {

// 6 bytes in version 2.2, 10 after.
std::int64_t id3v2_frame_header_size(std::uint8_t version);

// The frame's id from its header, or none when it is no frame id: 3 (2.2)
// or 4 capital letters and digits. iTunes writes 2.3 tags whose ids are
// those of 2.2 padded with a NUL ("TXX\0"), which are taken as those
// three.
std::optional<std::string> id3v2_frame_id(std::string_view header, std::uint8_t version);

// Whether the frame holds user text items: "TXXX", or "TXX" of 2.2.
bool is_user_text_frame(std::string_view id);

// The body's size as stored in a 2.2 or 2.3 header (a plain integer), or in
// a 2.4 one read as a plain integer instead of a syncsafe one.
std::int64_t id3v2_plain_frame_size(std::string_view header, std::uint8_t version);

// The format flags (the second flag byte) of a 2.3 or 2.4 header; 0 in 2.2.
std::uint8_t id3v2_frame_flags(std::string_view header, std::uint8_t version);

// Whether the flags of a 2.3 header (its status and format bytes) leave
// every bit that 2.3 does not define clear: a test of a header found by
// searching rather than by walking.
bool has_defined_flags_only(std::string_view header);

}  // namespace vaskel::platform::detail

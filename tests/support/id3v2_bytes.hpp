// ID3v2 tags and frames of every version built byte by byte, with the
// flags, encodings and sizes that real writers give them, for tests that
// need one layout exactly.
#pragma once

#include <cstdint>
#include <string>

namespace vaskel::testing {

// `value`'s low `count` bytes, most significant first.
std::string big_endian_bytes(std::uint32_t value, int count);

// 7 bits a byte, as ID3v2 headers (and 2.4 frame headers) store sizes.
std::string syncsafe(std::uint32_t value);

// A tag of `version` (2, 3 or 4) with the header flags `flags` around
// `frames` (given as stored).
std::string id3v2_tag_version(int version, int flags, const std::string& frames);

// A frame of each version; 2.4 sizes syncsafe or, as some writers store
// them, plain.
enum class Id3v2Size { Syncsafe, Plain };
std::string id3v2_frame_v22(const std::string& id, const std::string& body);
std::string id3v2_frame_v23(const std::string& id, const std::string& body, int flags = 0);
std::string id3v2_frame_v24(const std::string& id, const std::string& body, int flags = 0,
                            Id3v2Size size = Id3v2Size::Syncsafe);

// A TXXX body: the encoding byte, the description, its terminator, the
// value, all given as stored.
std::string id3v2_user_text_encoded(int encoding, const std::string& description, const std::string& value);

// ASCII text as UTF-16 code units, without a byte-order mark.
std::string utf16le(const std::string& ascii);
std::string utf16be(const std::string& ascii);

// Each 0xFF followed by a 0x00, as an unsynchronising writer may store it.
std::string unsynchronised(const std::string& bytes);

}  // namespace vaskel::testing

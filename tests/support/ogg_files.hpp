// Ogg Vorbis and Opus streams built byte by byte: the codec's header
// packets and one audio packet, on pages laid out as the common encoders
// lay them out. Enough for a tag reader, not for playing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vaskel::testing {

// The Ogg pages of one stream holding `packets`, the last of them audio,
// the others the codec's headers: the first packet alone on the first
// page, the others after it on pages of at most `page_data` data bytes
// (and 255 lacing values), the audio on pages of its own, the last page
// marking the stream's end.
std::string ogg_pages(const std::vector<std::string>& packets, std::size_t page_data);

// Streams whose comment packet holds `comment` (the body of a Vorbis
// comment: vendor, count, fields), on pages of 4 KiB, as libogg writes them.
std::string ogg_vorbis_file(const std::string& comment, std::size_t page_data = 4096);
std::string ogg_opus_file(const std::string& comment, std::size_t page_data = 4096);

// The value of a Vorbis comment's METADATA_BLOCK_PICTURE field: a FLAC
// picture block, base64.
std::string vorbis_picture_value(const std::string& picture_block);

}  // namespace vaskel::testing

// The Vorbis comment of a FLAC stream: its metadata blocks are passed over
// by their declared lengths, unread (pictures included), up to the first
// VORBIS_COMMENT block, whose fields are read one by one, a field too large
// to be a text the product keeps passed over too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

// The values of the comment's fields whose name equals `key` ignoring ASCII
// case, in stored order, for the stream whose "fLaC" marker is found at
// `offset` or within the 1024 bytes after it; none when no stream starting
// with its STREAMINFO block is there.
std::optional<std::vector<std::string>> flac_comment_texts(BoundedFile& file, std::int64_t offset,
                                                           std::string_view key);

}  // namespace vaskel::platform::detail

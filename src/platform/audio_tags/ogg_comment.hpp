// The Vorbis comment of an Ogg Vorbis or Opus stream: its second packet,
// after the codec's marker ("\x03vorbis", "OpusTags"), read across pages
// with the pages of every field passed over but their headers (pictures are
// fields there too). An Opus stream's first packet must be its "OpusHead";
// a Vorbis stream's first packet and the audio are never looked into.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

enum class OggCodec { Vorbis, Opus };

// The values of the comment's fields whose name equals `key` ignoring
// ASCII case, in stored order; none when the stream has no comment of its
// codec, or when its packet cannot be read to its end.
std::vector<std::string> ogg_comment_texts(BoundedFile& file, OggCodec codec, std::string_view key);

}  // namespace vaskel::platform::detail

// Where the ID3v2 tag of a WAVE or AIFF file lies: its top-level chunks are
// walked by their declared sizes, none of them read, up to the first chunk
// named "ID3 " or "id3 ".
#pragma once

#include <cstdint>
#include <optional>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

enum class RiffForm {
  Wave,  // "RIFF" ... "WAVE", sizes least significant byte first
  Aiff,  // "FORM" ... "AIFF" or "AIFC", sizes most significant byte first
};

// The offset of that chunk's data, or none when the file is not of its
// form or has no such chunk before one that is damaged (a name that is not
// printable ASCII, a size past the end of the file).
std::optional<std::int64_t> riff_id3_chunk(BoundedFile& file, RiffForm form);

}  // namespace vaskel::platform::detail

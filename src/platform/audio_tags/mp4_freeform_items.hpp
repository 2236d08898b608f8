// The freeform ("----") items of an MP4 file's iTunes-style metadata: the
// atoms are walked along the one path moov, udta, meta, ilst, each level by
// the declared sizes of its atoms, none of which is read but the small
// freeform items of the list. Nothing else is looked into, so neither media
// data nor cover art nor atoms nested to any depth elsewhere cost more than
// their headers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

// The UTF-8 texts of the items named `key` ignoring ASCII case (whatever
// their "mean"), items and values in stored order.
std::vector<std::string> mp4_freeform_texts(BoundedFile& file, std::string_view key);

}  // namespace vaskel::platform::detail

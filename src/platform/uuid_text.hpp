// The textual forms of a UUID, as stem and SoundSwitch file names and the
// tags of audio files carry them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaskel::platform {

// The lower-case hyphenated form (8-4-4-4-12 digits) of a UUID written in
// one of the standard forms, hexadecimal digits in either case: simple (32
// digits), hyphenated (36), braced ("{" hyphenated "}", 38) or URN
// ("urn:uuid:" in any ASCII case, then hyphenated, 45). None for anything
// else, surrounding white space included.
std::optional<std::string> normalize_uuid(std::string_view text);

}  // namespace vaskel::platform

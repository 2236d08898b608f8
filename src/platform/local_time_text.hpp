// How a local date and time is written in file names and manifests.
#pragma once

#include <string>
#include <string_view>

#include "platform/wall_clock.hpp"

namespace vaskel::platform {

// RFC 3339 with the local offset: "2025-03-07T21:05:09+01:00". A fraction
// follows the seconds only when there is one, in 3, 6 or 9 digits, the
// fewest that hold it exactly; a zero offset is "+00:00", never "Z". An
// offset with leftover seconds (old local mean times) keeps whole minutes.
std::string rfc3339_text(const LocalDateTime& time);

// `pattern` with %Y (four-digit year), %m, %d, %H, %M, %S (two digits each)
// and %% replaced; every other character is kept as it stands.
std::string format_local_time(const LocalDateTime& time, std::string_view pattern);

}  // namespace vaskel::platform

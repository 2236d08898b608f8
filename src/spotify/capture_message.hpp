// The messages that the capture script writes into the capture window's
// document title, behind the prefix: one compact JSON object each. The page
// is an outside page, so every message is read strictly and refused whole
// when it breaks a rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vaskel::spotify {

// What begins every title that carries a message.
inline constexpr std::string_view kCaptureTitlePrefix = "__VASKEL_SPOTIFY_CAPTURE__:";

// The message a document title carries: the rest of the title after the
// prefix, unchanged and possibly empty; none for any other title (the
// page's own titles, the prefix in other letter case).
std::optional<std::string_view> capture_message_in_title(std::string_view title);

// One row of the playlist as the page rendered it.
struct CapturedTrack {
  std::uint64_t position = 0;  // 1 for the first track; not bounded here
  std::string artist;          // several artists joined by ", "
  std::string title;
  bool operator==(const CapturedTrack&) const = default;
};

struct CaptureMessage {
  std::string kind;                             // "batch", "done", "error" or anything else
  std::optional<std::string> playlist_name;     // as the page shows it
  std::optional<std::uint64_t> expected_count;  // as the page states it, not capped
  std::optional<std::vector<CapturedTrack>> tracks;
  std::optional<std::string> error;             // the script's error code
  bool operator==(const CaptureMessage&) const = default;
};

// Reads the text after the prefix. It must be exactly one JSON object (white
// space after it allowed, nothing else); unknown keys are skipped whatever
// their value; a field key given twice in one object, a missing required
// field, a value of the wrong type, or an integer that is negative, has a
// fraction or an exponent, or exceeds 64 bits refuses the message. Null in an
// optional field counts as absent. Error: what broke which rule and where,
// e.g. "duplicate field `kind` at line 1, column 22".
Result<CaptureMessage> read_capture_message(std::string_view text);

}  // namespace vaskel::spotify

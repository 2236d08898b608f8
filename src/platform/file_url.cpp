/*
 * Parses the URL, turns away those that name no local file, then decodes and checks each path
 * segment before joining it to the result.
 */
#include "platform/file_url.hpp"

#include <string>

#include "common/text.hpp"
#include "platform/detail/percent_encoding.hpp"
#include "platform/url.hpp"

namespace vaskel::platform {

namespace {

bool is_drive(std::string_view segment) {
  const bool letter = !segment.empty() && ((segment[0] >= 'a' && segment[0] <= 'z') ||
                                           (segment[0] >= 'A' && segment[0] <= 'Z'));
  // Runs on the still encoded segment, so both spellings of the colon are compared; "C" alone or
  // "C:x" is no drive.
  return letter && (segment.substr(1) == ":" || equals_ascii_case_insensitive(segment.substr(1), "%3a"));
}

}  // namespace

std::optional<std::filesystem::path> file_url_to_path(std::string_view text) {
  const auto url = parse_url(text);
  if (!url || url->scheme != "file" || url->host_kind != HostKind::kNone) return std::nullopt;
  const auto segments = path_segments(*url);
  if (segments.empty() || is_drive(segments.front())) return std::nullopt;
  std::string path;
  for (const std::string_view segment : segments) {
    const std::string decoded = detail::percent_decode(segment);
    // Checked after decoding, because "a%2Fb" would otherwise add a folder level. The explicit
    // length 2 keeps the NUL in the searched set.
    if (decoded.find_first_of(std::string_view("/\0", 2)) != std::string::npos || !is_valid_utf8(decoded)) {
      return std::nullopt;
    }
    path += '/';
    path += decoded;
  }
  return std::filesystem::path(path);
}

}  // namespace vaskel::platform

#include "library/streaming_track.hpp"

#include <algorithm>
#include <string>

#include "common/text.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kFileUrlPrefix = "file://";

bool names_streaming_address(std::string_view stored) {
  const std::string text = ascii_lower(trim_white_space(stored));
  if (text.empty()) return false;
  if (has_url_scheme(text) && !text.starts_with(kFileUrlPrefix)) return true;
  return std::any_of(kStreamingPrefixes.begin(), kStreamingPrefixes.end(),
                     [&](std::string_view prefix) { return text.starts_with(prefix); });
}

}  // namespace

bool has_url_scheme(std::string_view text) { return text.find("://") != std::string_view::npos; }

bool is_streaming_track(std::string_view streaming_source, std::string_view uri,
                        std::string_view path) {
  if (!trim_white_space(streaming_source).empty()) return true;
  return names_streaming_address(uri) || names_streaming_address(path);
}

}  // namespace vaskel::library

/*
 * Decides from three stored texts whether a track is a streaming one, stopping at the first that
 * says so. The source counts by being non-blank; the uri and then the path go through the same
 * address test.
 */
#include "library/streaming_track.hpp"

#include <algorithm>
#include <string>

#include "common/text.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kFileUrlPrefix = "file://";

// `prefix` is lower-case ASCII; compared without a lower-cased copy of the
// text, which would cost an allocation for every track of a catalog.
bool starts_with_ascii_lower(std::string_view text, std::string_view prefix) {
  // Keeps the loop below within the text, which may be shorter than the prefix.
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool names_streaming_address(std::string_view stored) {
  const std::string_view text = trim_white_space(stored);
  if (text.empty()) return false;
  if (has_url_scheme(text) && !starts_with_ascii_lower(text, kFileUrlPrefix)) return true;
  return std::any_of(kStreamingPrefixes.begin(), kStreamingPrefixes.end(),
                     [&](std::string_view prefix) { return starts_with_ascii_lower(text, prefix); });
}

}  // namespace

bool has_url_scheme(std::string_view text) { return text.find("://") != std::string_view::npos; }

bool is_streaming_track(std::string_view streaming_source, std::string_view uri,
                        std::string_view path) {
  if (!trim_white_space(streaming_source).empty()) return true;
  return names_streaming_address(uri) || names_streaming_address(path);
}

}  // namespace vaskel::library

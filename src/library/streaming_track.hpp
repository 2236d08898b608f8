// Which Track rows stand for a streaming service's track rather than a file
// on the media: such tracks are never matched and never written into a
// playlist, whatever their other columns say.
#pragma once

#include <array>
#include <string_view>

namespace vaskel::library {

// A uri or path that begins with one of these (after trimming and ASCII
// lower-casing) names a streaming service's track.
inline constexpr std::array<std::string_view, 6> kStreamingPrefixes = {
    "tidal:", "amazon:", "spotify:", "beatport:", "beatsource:", "soundcloud:"};

// True when the text holds "://" anywhere: an address of some scheme.
bool has_url_scheme(std::string_view text);

// The three texts as stored in Track (NULL read as empty). True when the
// streaming source is not blank, or when the uri or else the path, trimmed
// and ASCII-lower-cased, is an address other than "file://..." or begins
// with a streaming prefix. A "file://" uri decides nothing: the path is
// tested next.
bool is_streaming_track(std::string_view streaming_source, std::string_view uri,
                        std::string_view path);

}  // namespace vaskel::library

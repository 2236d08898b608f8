// The artist and title that a track's file name spells, as in
// "Artist - Title (Official Video) (2).mp3": a second source of names for
// the fuzzy search beside the track's tags.
#pragma once

#include <optional>
#include <string_view>

#include "library/catalog_track.hpp"

namespace vaskel::matching::detail {

// Views into the track's filename or path.
struct FileNamePair {
  std::string_view artist;  // never empty
  std::string_view title;   // never empty
  bool operator==(const FileNamePair&) const = default;
};

// From the track's filename, or the last component of its path when the
// filename is blank; none when the name has no artist separator or leaves an
// empty side. The pair views the track's texts.
std::optional<FileNamePair> file_name_pair(const library::CatalogTrack& track);

}  // namespace vaskel::matching::detail

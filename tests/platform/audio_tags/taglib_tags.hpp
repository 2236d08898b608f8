// TagLib's own writers and readers, against which the product's tag
// readers are compared: files tagged through TagLib's API, and the
// SOUNDSWITCH_ID that TagLib reads from a file.
#pragma once

#include <taglib/tstring.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vaskel::testing {

// What TagLib is asked to write into a file of its format that holds only
// a bare stream. The format comes from the file's extension.
struct TagLibTag {
  std::string id;                   // the text of the item SOUNDSWITCH_ID
  std::size_t picture_bytes = 0;    // cover art of this size, none when 0
  bool picture_first = false;       // stored ahead of the id (not in MP4 files, whose items TagLib sorts)
  TagLib::String::Type encoding = TagLib::String::Latin1;  // of ID3v2 texts
  int id3v2_version = 4;
  bool ape = false;                 // in an MPEG file, an APE tag instead of ID3v2
};

void write_with_taglib(const std::filesystem::path& file, const TagLibTag& tag);

// Picture data as a JPEG encoder leaves it: every byte value, 0xFF among
// them, the same for the same size.
std::string picture_data(std::size_t size);

// The first item SOUNDSWITCH_ID (any ASCII case) whose text, trimmed, is a
// UUID, through every tag that TagLib reads from the file in the order the
// product reads them, as TagLib presents them (PropertyMap); normalised.
std::optional<std::string> taglib_soundswitch_id(const std::filesystem::path& file);

}  // namespace vaskel::testing

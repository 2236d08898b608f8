// The user text items (TXXX frames) of an ID3v2 tag, versions 2.2 to 2.4,
// found frame by frame: a frame's header is read and every frame but a
// small TXXX is passed over by its declared size, unread, so that cover art
// costs nothing. Frames nested in others (chapters, tables of contents) are
// never looked into, nor are encrypted frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

struct Id3v2Tag {
  std::int64_t offset = 0;     // of its header
  std::uint8_t version = 0;    // the major version: 2, 3 or 4
  std::uint8_t flags = 0;
  std::int64_t body_size = 0;  // after the header, the footer excluded

  // Where the file goes on after the tag.
  std::int64_t end() const;
};

// The header of the tag at `offset`, when one of a version read here is
// there.
std::optional<Id3v2Tag> id3v2_tag_at(BoundedFile& file, std::int64_t offset);

// The values of the tag's TXXX frames whose description equals `key`
// ignoring ASCII case, frames and values in stored order. Reading ends at
// the padding, at a frame that does not fit, or when the file's budget is
// spent.
std::vector<std::string> id3v2_user_texts(BoundedFile& file, const Id3v2Tag& tag, std::string_view key);

}  // namespace vaskel::platform::detail

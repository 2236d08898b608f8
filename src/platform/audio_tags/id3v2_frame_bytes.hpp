// The bytes of an ID3v2 tag's frames as its frame sizes count them: the
// stored bytes, or for a tag of version 2.2 or 2.3 unsynchronised as a whole
// the bytes it stands for, resynchronised frame by frame as the frames are
// walked. There a frame too large to be read is passed over by finding the
// next frame past it, since its stored length is known only to whoever
// decodes all of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

class FrameBytes {
 public:
  virtual ~FrameBytes() = default;

  // `length` bytes from `offset` on, fewer where the frames end; none when
  // the file cannot give them. Resynchronised bytes are read in order: an
  // offset below one read before gives none.
  virtual std::optional<std::string> read(std::int64_t offset, std::size_t length) = 0;

  // The most bytes there can be from `offset` on.
  virtual std::int64_t left(std::int64_t offset) const = 0;

  // Where the frame after the one whose `size` bytes of body begin at
  // `body` starts, or none when no frame can be found there.
  virtual std::optional<std::int64_t> after(std::int64_t body, std::int64_t size) = 0;
};

// The stored bytes in [begin, end) of the file.
std::unique_ptr<FrameBytes> stored_frame_bytes(BoundedFile& file, std::int64_t begin, std::int64_t end);

// What the unsynchronised bytes in [begin, end) of a tag of `version` (2 or
// 3) stand for, offsets counted from `begin`.
std::unique_ptr<FrameBytes> resynchronised_frame_bytes(BoundedFile& file, std::int64_t begin, std::int64_t end,
                                                       std::uint8_t version);

// "\xFF\x00" stands for "\xFF" in unsynchronised bytes.
std::string resynchronised(std::string_view bytes);

}  // namespace vaskel::platform::detail

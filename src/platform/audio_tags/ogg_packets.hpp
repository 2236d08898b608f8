// The packets of an Ogg stream, read in order across its pages. Each page's
// header (27 bytes and its lacing values) is read on its own where the page
// begins; of its data only the bytes asked for are read, so that passing
// over a packet's middle, across as many pages as it fills, costs no more
// than those headers. Pages follow one another as their headers say; the
// pages' checksums, stream numbers and sequence numbers are not looked at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

class OggPackets {
 public:
  // The stream whose first page begins at the start of the file or within
  // the 1024 bytes after it, at its first packet; none when no page is
  // found there.
  static std::optional<OggPackets> open(BoundedFile& file);

  // Moves to the start of the next packet, past what is left of this one;
  // false when no page holds it.
  bool next_packet();

  // The next `length` bytes of the packet; none where it ends first or a
  // page cannot be read.
  std::optional<std::string> take(std::size_t length);

  // Passes over the next `length` bytes of the packet; false where it ends
  // first or a page cannot be read.
  bool pass(std::uint64_t length);

  // The packet's length, once what is left of it has been passed over; none
  // when a page it goes on in cannot be read.
  std::optional<std::uint64_t> length();

 private:
  explicit OggPackets(BoundedFile& file) : file_(&file) {}

  enum class Step { Continued, Ended, Broken };

  bool load_page(std::int64_t offset);
  // Past the end of the piece of the packet on this page: on to the next
  // page when the packet goes on there.
  Step continue_packet();
  // Moves to the packet's end, counting what is passed.
  bool pass_rest();

  BoundedFile* file_;
  std::vector<std::uint32_t> pieces_;  // the page's pieces of packets, by lacing values
  bool last_piece_ends_ = true;        // whether the page's last piece ends its packet
  std::size_t piece_ = 0;              // the piece being read
  std::int64_t at_ = 0;                // where its next byte lies in the file
  std::uint64_t piece_left_ = 0;       // how many of its bytes are left
  std::int64_t page_end_ = 0;          // where the page's data ends
  std::uint64_t packet_passed_ = 0;    // of the packet being read
};

}  // namespace vaskel::platform::detail

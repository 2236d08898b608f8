/*
 * Checks that the stream's packets open with the markers of the codec asked for, then gives the
 * rest of the second packet to the Vorbis comment parser. PacketBytes joins the two: it forwards
 * the parser's reads to the packet reader and leaves the marker out of the length.
 */
#include "platform/audio_tags/ogg_comment.hpp"

#include "platform/audio_tags/ogg_packets.hpp"
#include "platform/audio_tags/vorbis_comment.hpp"

namespace vaskel::platform::detail {

namespace {

// The comment packet after its marker.
class PacketBytes final : public CommentBytes {
 public:
  PacketBytes(OggPackets& packets, std::size_t marker_size) : packets_(packets), marker_size_(marker_size) {}

  std::optional<std::string> take(std::size_t length) override { return packets_.take(length); }
  bool pass(std::uint64_t length) override { return packets_.pass(length); }
  std::optional<std::uint64_t> length() override {
    const auto packet = packets_.length();
    if (!packet) return std::nullopt;
    // This cannot wrap below zero: the marker was already taken from this packet, and the packet's
    // length counts it.
    return *packet - marker_size_;
  }

 private:
  OggPackets& packets_;
  std::size_t marker_size_;
};

bool starts_with(OggPackets& packets, std::string_view marker) {
  const auto start = packets.take(marker.size());
  return start && *start == marker;
}

}  // namespace

std::vector<std::string> ogg_comment_texts(BoundedFile& file, OggCodec codec, std::string_view key) {
  auto packets = OggPackets::open(file);
  if (!packets) return {};
  const std::string_view marker = codec == OggCodec::Vorbis ? std::string_view("\x03vorbis", 7) : "OpusTags";
  if (codec == OggCodec::Opus && !starts_with(*packets, "OpusHead")) return {};
  // Moving on also passes whatever the first packet still holds after its marker.
  if (!packets->next_packet() || !starts_with(*packets, marker)) return {};
  PacketBytes comment(*packets, marker.size());
  return vorbis_comment_texts(comment, key);
}

}  // namespace vaskel::platform::detail

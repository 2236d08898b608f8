/*
 * Packs codec packets into the pages of one Ogg stream. ogg_pages cuts a packet into segments, and
 * PageWriter gathers these with their sizes until a flush puts a header and a checksum before
 * them. The Vorbis and Opus builders make their header packets and a zero-filled audio packet,
 * then hand them to ogg_pages in stream order. The base64 encoder at the end stands apart and
 * makes a field value for the comment packet.
 */
#include "support/ogg_files.hpp"

#include <algorithm>
#include <cstdint>

namespace vaskel::testing {

namespace {

constexpr std::size_t kLacingValuesAtMost = 255;
constexpr unsigned char kContinued = 0x01;
constexpr unsigned char kFirstPage = 0x02;
constexpr unsigned char kLastPage = 0x04;

// Least significant byte first: 44100 (0xAC44) in 4 bytes gives 44 AC 00 00. The count must not
// pass 8, the width of the value.
std::string little_endian(std::uint64_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// The pages' CRC-32: polynomial 0x04C11DB7, most significant bit first, no
// reflection, starting from 0.
std::uint32_t page_checksum(const std::string& page) {
  std::uint32_t crc = 0;
  for (const char byte : page) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(byte)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

class PageWriter {
 public:
  void add_segment(const std::string& bytes) {
    // A segment has at most 255 bytes, so its size fits one lacing byte. 255 says that the packet
    // goes on, a smaller value ends it.
    lacing_ += static_cast<char>(bytes.size());
    data_ += bytes;
  }
  // Asked before a segment is added, so the last segment may carry a page past page_data: at 4096,
  // 16 segments (4080 bytes) still leave it open and the 17th takes it to 4335.
  bool full(std::size_t page_data) const { return lacing_.size() == kLacingValuesAtMost || data_.size() >= page_data; }

  // Ends the page; `open_packet` when a packet goes on on the next one.
  void flush(bool open_packet, bool last) {
    unsigned char flags = continued_ ? kContinued : 0;
    if (sequence_ == 0) flags |= kFirstPage;
    if (last) flags |= kLastPage;
    std::string page = "OggS" + std::string(1, '\0') + static_cast<char>(flags) + little_endian(last ? 1024 : 0, 8) +
                       little_endian(kSerial, 4) + little_endian(sequence_, 4) + std::string(4, '\0') +
                       static_cast<char>(lacing_.size()) + lacing_ + data_;
    // The checksum covers the whole page with its own four bytes zero, so it is computed first and
    // patched in after. It lies at 22: 4 for "OggS", 1 version, 1 flags, 8 position, 4 serial, 4
    // sequence.
    const std::string checksum = little_endian(page_checksum(page), 4);
    page.replace(22, 4, checksum);
    pages_ += page;
    ++sequence_;
    // Kept for the next flush, since it is the following page that must carry the continued flag.
    continued_ = open_packet;
    lacing_.clear();
    data_.clear();
  }

  const std::string& pages() const { return pages_; }

 private:
  static constexpr std::uint32_t kSerial = 0x5641534B;
  std::string pages_;
  std::string lacing_;
  std::string data_;
  std::uint32_t sequence_ = 0;
  bool continued_ = false;
};

}  // namespace

std::string ogg_pages(const std::vector<std::string>& packets, std::size_t page_data) {
  PageWriter writer;
  for (std::size_t packet = 0; packet < packets.size(); ++packet) {
    const std::string& bytes = packets[packet];
    // Segments of 255 bytes, then one shorter (maybe empty) that ends it.
    for (std::size_t at = 0;; at += kLacingValuesAtMost) {
      // With at > 0 the page filled up in the middle of this packet, so the next one starts with
      // the rest of it. At 0 the packet before had already ended.
      if (writer.full(page_data)) writer.flush(at > 0, false);
      const std::string segment = bytes.substr(at, kLacingValuesAtMost);
      writer.add_segment(segment);
      // A packet of 510 bytes gives segments of 255, 255 and 0: substr at the very end returns an
      // empty string, and that ends the packet.
      if (segment.size() < kLacingValuesAtMost) break;
    }
    // The header packets end their pages, as encoders flush them before
    // the audio.
    const bool last = packet + 1 == packets.size();
    // Of four Vorbis packets, the flush comes after the 1st, 3rd and 4th, so comment and setup can
    // share a page.
    if (packet == 0 || packet + 2 == packets.size() || last) writer.flush(false, last);
  }
  return writer.pages();
}

std::string ogg_vorbis_file(const std::string& comment, std::size_t page_data) {
  // Version 0, 2 channels, 44.1 kHz, 128 kbit/s nominal, blocks of 256
  // and 2048 samples, the framing bit.
  const std::string identification = std::string("\x01vorbis", 7) + little_endian(0, 4) + '\x02' +
                                     little_endian(44100, 4) + little_endian(0, 4) + little_endian(128000, 4) +
                                     little_endian(0, 4) + '\xB8' + '\x01';
  const std::string comments = std::string("\x03vorbis", 7) + comment + '\x01';
  const std::string setup = std::string("\x05vorbis", 7) + std::string(32, '\x42');
  return ogg_pages({identification, comments, setup, std::string(16, '\0')}, page_data);
}

std::string ogg_opus_file(const std::string& comment, std::size_t page_data) {
  // Version 1, 2 channels, 312 samples of pre-skip, 48 kHz, no gain,
  // mapping family 0.
  const std::string head = "OpusHead" + std::string(1, '\x01') + '\x02' + little_endian(312, 2) +
                           little_endian(48000, 4) + little_endian(0, 2) + '\0';
  return ogg_pages({head, "OpusTags" + comment, std::string(16, '\0')}, page_data);
}

std::string vorbis_picture_value(const std::string& picture_block) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((picture_block.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < picture_block.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, picture_block.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      // Without the unsigned cast, a byte of 0x80 or more could sign-extend and overwrite the
      // bytes already in the group.
      group = (group << 8) | (i < count ? static_cast<unsigned char>(picture_block[at + i]) : 0);
    }
    // A group of count bytes gives count + 1 digits and is padded with '=': the single byte 0x4D
    // becomes "TQ==".
    for (std::size_t i = 0; i < 4; ++i) text += i <= count ? kDigits[(group >> (18 - 6 * i)) & 0x3F] : '=';
  }
  return text;
}

}  // namespace vaskel::testing

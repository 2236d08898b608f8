/*
 * Presents the pages of an Ogg file as a sequence of packets. Loading a page turns its lacing
 * values into piece sizes and sets the read position; taking and passing bytes then use up the
 * current piece and load the next page when the packet goes on there. The position only moves
 * forward, and a failed call does not put it back.
 */
#include "platform/audio_tags/ogg_packets.hpp"

#include <algorithm>

#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::size_t kPageHeaderSize = 27;
constexpr std::size_t kSegmentCountAt = 26;
constexpr unsigned kLastingSegment = 255;  // a packet goes on after a lacing value of 255

}  // namespace

std::optional<OggPackets> OggPackets::open(BoundedFile& file) {
  // The 4 extra bytes let a page that begins exactly at offset 1024 show its whole "OggS".
  const auto start = file.read(0, kJunkBytesAtMost + 4);
  if (!start) return std::nullopt;
  const std::size_t first = start->find("OggS");
  if (first == std::string::npos) return std::nullopt;
  OggPackets packets(file);
  if (!packets.load_page(static_cast<std::int64_t>(first))) return std::nullopt;
  return packets;
}

bool OggPackets::load_page(std::int64_t offset) {
  const auto header = file_->read_exactly(offset, kPageHeaderSize);
  if (!header || header->size() != kPageHeaderSize || !header->starts_with("OggS")) return false;
  const auto segments = static_cast<std::size_t>(static_cast<unsigned char>((*header)[kSegmentCountAt]));
  // A page without segments would leave no piece for the front() call below.
  if (segments == 0) return false;
  const auto lacing = file_->read_exactly(offset + static_cast<std::int64_t>(kPageHeaderSize), segments);
  if (!lacing || lacing->size() != segments) return false;
  pieces_.clear();
  std::uint32_t piece = 0;
  std::uint64_t data = 0;
  // Lacing values 255, 45, 30 give pieces of 300 and 30 bytes. A packet of exactly 255 bytes is
  // stored as 255, 0, so the zero closes it.
  for (const char value : *lacing) {
    const auto size = static_cast<unsigned char>(value);
    piece += size;
    data += size;
    if (size < kLastingSegment) {
      pieces_.push_back(piece);
      piece = 0;
    }
  }
  // Only a final lacing value of 255 leaves a remainder here, and it means that the packet goes on
  // in the next page.
  last_piece_ends_ = piece == 0;
  if (!last_piece_ends_) pieces_.push_back(piece);
  piece_ = 0;
  at_ = offset + static_cast<std::int64_t>(kPageHeaderSize + segments);
  piece_left_ = pieces_.front();
  page_end_ = at_ + static_cast<std::int64_t>(data);
  return true;
}

// Call it only once piece_left_ is 0, because loading a page replaces the position and the pieces.
OggPackets::Step OggPackets::continue_packet() {
  const bool last_on_page = piece_ + 1 == pieces_.size();
  if (!last_on_page || last_piece_ends_) return Step::Ended;
  return load_page(page_end_) ? Step::Continued : Step::Broken;
}

bool OggPackets::next_packet() {
  if (!pass_rest()) return false;
  // The packet may have ended on a later page than it was on before, so the piece index is
  // compared only after the rest is passed.
  if (piece_ + 1 < pieces_.size()) {
    ++piece_;
    piece_left_ = pieces_[piece_];
  } else if (!load_page(page_end_)) {
    return false;
  }
  packet_passed_ = 0;
  return true;
}

std::optional<std::string> OggPackets::take(std::size_t length) {
  std::string bytes;
  while (bytes.size() < length) {
    if (piece_left_ == 0) {
      if (continue_packet() != Step::Continued) return std::nullopt;
      // The loop checks again because the piece on the new page may be empty, when the packet
      // ended exactly at the page break.
      continue;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length - bytes.size(), piece_left_));
    const auto piece = file_->read(at_, wanted);
    if (!piece || piece->size() != wanted) return std::nullopt;
    bytes += *piece;
    at_ += static_cast<std::int64_t>(wanted);
    piece_left_ -= wanted;
    packet_passed_ += wanted;
  }
  return bytes;
}

bool OggPackets::pass(std::uint64_t length) {
  while (length > 0) {
    if (piece_left_ == 0) {
      if (continue_packet() != Step::Continued) return false;
      continue;
    }
    const std::uint64_t passed = std::min(length, piece_left_);
    at_ += static_cast<std::int64_t>(passed);
    piece_left_ -= passed;
    packet_passed_ += passed;
    length -= passed;
  }
  return true;
}

// Calling this again at the packet's end is harmless: it adds nothing and reports the end once
// more.
bool OggPackets::pass_rest() {
  while (true) {
    at_ += static_cast<std::int64_t>(piece_left_);
    packet_passed_ += piece_left_;
    piece_left_ = 0;
    switch (continue_packet()) {
      case Step::Continued: break;
      case Step::Ended: return true;
      case Step::Broken: return false;
    }
  }
}

std::optional<std::uint64_t> OggPackets::length() {
  if (!pass_rest()) return std::nullopt;
  // Taken and passed bytes are both counted from the packet's start, so this is the whole length
  // wherever the call was made. Nothing of the packet can be read afterwards.
  return packet_passed_;
}

}  // namespace vaskel::platform::detail

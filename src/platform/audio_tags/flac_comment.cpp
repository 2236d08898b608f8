/*
 * Finds the stream marker, then steps from one metadata block header to the next until a comment
 * block, the last block or an unreadable header. The comment's body is handed to
 * vorbis_comment_texts as a BlockBytes, which keeps the parser inside the block's declared range.
 */
#include "platform/audio_tags/flac_comment.hpp"

#include "platform/audio_tags/tag_bytes.hpp"
#include "platform/audio_tags/vorbis_comment.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::int64_t kBlockHeaderSize = 4;
constexpr int kStreamInfo = 0;
constexpr int kVorbisComment = 4;

// Where the first metadata block begins, after the marker.
std::optional<std::int64_t> first_block(BoundedFile& file, std::int64_t offset) {
  // The four extra bytes let a marker that follows the longest allowed junk still be read whole.
  const auto bytes = file.read(offset, kJunkBytesAtMost + 4);
  if (!bytes) return std::nullopt;
  const std::size_t marker = bytes->find("fLaC");
  if (marker == std::string::npos) return std::nullopt;
  return offset + static_cast<std::int64_t>(marker) + 4;
}

// A comment that lies in [begin, end) of the file.
class BlockBytes final : public CommentBytes {
 public:
  // at_ starts at begin_ and moves only after a check against end_, so end_ - at_ never becomes
  // negative and pass can compare it as unsigned.
  BlockBytes(BoundedFile& file, std::int64_t begin, std::int64_t end) : file_(file), at_(begin), begin_(begin), end_(end) {}

  std::optional<std::string> take(std::size_t length) override {
    if (static_cast<std::int64_t>(length) > end_ - at_) return std::nullopt;
    auto bytes = file_.read(at_, length);
    if (!bytes || bytes->size() != length) return std::nullopt;
    at_ += static_cast<std::int64_t>(length);
    return bytes;
  }

  bool pass(std::uint64_t length) override {
    if (length > static_cast<std::uint64_t>(end_ - at_)) return false;
    at_ += static_cast<std::int64_t>(length);
    return true;
  }

  std::optional<std::uint64_t> length() override { return static_cast<std::uint64_t>(end_ - begin_); }

 private:
  BoundedFile& file_;
  std::int64_t at_;
  std::int64_t begin_;
  std::int64_t end_;
};

}  // namespace

std::optional<std::vector<std::string>> flac_comment_texts(BoundedFile& file, std::int64_t offset,
                                                           std::string_view key) {
  const auto first = first_block(file, offset);
  if (!first) return std::nullopt;
  for (std::int64_t at = *first;;) {
    const auto header = file.read(at, kBlockHeaderSize);
    if (!header || header->size() != kBlockHeaderSize) break;
    const int type = static_cast<unsigned char>(header->front()) & 0x7F;
    const bool last = static_cast<unsigned char>(header->front()) & 0x80;
    // The header bytes 84 00 00 28 mean type 4, last block set and a body of 40 bytes. The length
    // excludes the header, so a following block would begin 44 bytes after this one.
    const auto length = static_cast<std::int64_t>(big_endian_at(*header, 1, 3));
    const std::int64_t body = at + kBlockHeaderSize;
    if (at == *first && type != kStreamInfo) return std::nullopt;
    if (type == kVorbisComment) {
      BlockBytes comment(file, body, body + length);
      return vorbis_comment_texts(comment, key);
    }
    if (last) break;
    at = body + length;
  }
  // A stream without a readable comment block gives an empty list, which callers can tell from the
  // none that means no stream.
  return std::vector<std::string>{};
}

}  // namespace vaskel::platform::detail

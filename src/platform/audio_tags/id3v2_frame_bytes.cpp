#include "platform/audio_tags/id3v2_frame_bytes.hpp"

#include <algorithm>

#include "platform/audio_tags/id3v2_frame_header.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

// How much of a tag is searched at a time.
constexpr std::int64_t kChunkSize = 4096;

class StoredBytes final : public FrameBytes {
 public:
  StoredBytes(BoundedFile& file, std::int64_t begin, std::int64_t end) : file_(file), begin_(begin), end_(end) {}

  std::optional<std::string> read(std::int64_t offset, std::size_t length) override {
    if (offset < 0 || offset >= end_ - begin_) return std::string();
    const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), left(offset)));
    return file_.read(begin_ + offset, bytes);
  }

  std::int64_t left(std::int64_t offset) const override { return end_ - begin_ - offset; }

  std::optional<std::int64_t> after(std::int64_t body, std::int64_t size) override { return body + size; }

 private:
  BoundedFile& file_;
  std::int64_t begin_;
  std::int64_t end_;
};

// Resynchronises stored bytes from a place on, as one decoding of the whole
// tag would: an "\x00" right after an "\xFF" is dropped, also where the
// two lie in different frames.
class Resynchroniser {
 public:
  Resynchroniser(BoundedFile& file, std::int64_t stored, std::int64_t end) : file_(file), stored_(stored), end_(end) {}

  std::int64_t stored() const { return stored_; }

  // The next `count` bytes resynchronised, fewer at the end; none when the
  // file cannot give them.
  std::optional<std::string> next(std::size_t count) {
    std::string plain;
    plain.reserve(std::min<std::size_t>(count, kItemBytesAtMost));
    while (plain.size() < count && stored_ < end_) {
      // As many stored bytes as there are bytes still to give (more stand
      // for fewer where a NUL is dropped): a header found while searching
      // is read from the window that the search reads.
      const auto wanted = std::min<std::int64_t>(static_cast<std::int64_t>(count - plain.size()), end_ - stored_);
      const auto chunk = file_.read(stored_, static_cast<std::size_t>(wanted));
      if (!chunk || chunk->empty()) return std::nullopt;
      std::size_t at = 0;
      for (; at < chunk->size() && plain.size() < count; ++at) {
        const char byte = (*chunk)[at];
        if (after_ff_ && byte == '\0') {
          after_ff_ = false;
          continue;
        }
        plain += byte;
        after_ff_ = byte == '\xFF';
      }
      stored_ += static_cast<std::int64_t>(at);
    }
    return plain;
  }

  // Past the "\x00" that the last byte given may stand before.
  std::optional<std::int64_t> settled() {
    if (!after_ff_ || stored_ >= end_) return stored_;
    const auto byte = file_.read(stored_, 1);
    if (!byte) return std::nullopt;
    if (*byte == std::string(1, '\0')) ++stored_;
    after_ff_ = false;
    return stored_;
  }

  void move_to(std::int64_t stored) {
    stored_ = stored;
    after_ff_ = false;
  }

 private:
  BoundedFile& file_;
  std::int64_t stored_;
  std::int64_t end_;
  bool after_ff_ = false;
};

class ResynchronisedBytes final : public FrameBytes {
 public:
  ResynchronisedBytes(BoundedFile& file, std::int64_t begin, std::int64_t end, std::uint8_t version)
      : file_(file), end_(end), version_(version), bytes_(file, begin, end) {}

  std::optional<std::string> read(std::int64_t offset, std::size_t length) override {
    if (offset < decoded_) return std::nullopt;
    if (offset > decoded_ && !next(static_cast<std::size_t>(offset - decoded_))) return std::nullopt;
    return next(length);
  }

  // Each byte stands for itself or with the "\x00" after it.
  std::int64_t left(std::int64_t offset) const override { return end_ - bytes_.stored() - (offset - decoded_); }

  std::optional<std::int64_t> after(std::int64_t body, std::int64_t size) override {
    if (static_cast<std::uint64_t>(size) <= kItemBytesAtMost || body != decoded_) return body + size;
    // The body lies in at least `size` stored bytes, one more for each
    // "\x00" dropped from them.
    const auto next_frame = frame_from(bytes_.stored() + size);
    if (!next_frame) return std::nullopt;
    bytes_.move_to(*next_frame);
    decoded_ = body + size;
    return decoded_;
  }

 private:
  std::optional<std::string> next(std::size_t count) {
    auto plain = bytes_.next(count);
    if (plain) decoded_ += static_cast<std::int64_t>(plain->size());
    return plain;
  }

  // The first place from `from` on where a frame begins, tested as
  // frame_at tests it.
  std::optional<std::int64_t> frame_from(std::int64_t from) {
    for (std::int64_t at = from; at < end_;) {
      const auto chunk = file_.read(at, static_cast<std::size_t>(std::min(kChunkSize, end_ - at)));
      if (!chunk || chunk->empty()) return std::nullopt;
      for (std::size_t i = 0; i < chunk->size(); ++i) {
        const char c = (*chunk)[i];
        const bool may_begin_id = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (may_begin_id && frame_at(at + static_cast<std::int64_t>(i))) return at + static_cast<std::int64_t>(i);
      }
      at += static_cast<std::int64_t>(chunk->size());
    }
    return std::nullopt;
  }

  // Whether a frame begins at `at`: a header with a frame id, defined flags
  // and a body that fits the tag, and after the body (when it is small
  // enough to be read) the tag's end, its padding or the next frame's id.
  // Picture data rarely looks like a header, never like a chain of them.
  bool frame_at(std::int64_t at) {
    const std::int64_t header_size = id3v2_frame_header_size(version_);
    Resynchroniser bytes(file_, at, end_);
    const auto header = bytes.next(static_cast<std::size_t>(header_size));
    if (!header || header->size() != static_cast<std::size_t>(header_size) || !id3v2_frame_id(*header, version_)) {
      return false;
    }
    if (version_ == 3 && !has_defined_flags_only(*header)) return false;
    const std::int64_t size = id3v2_plain_frame_size(*header, version_);
    if (size <= 0 || size > end_ - bytes.stored()) return false;
    if (static_cast<std::uint64_t>(size) > kItemBytesAtMost) return true;
    const auto body = bytes.next(static_cast<std::size_t>(size));
    if (!body || body->size() != static_cast<std::size_t>(size)) return false;
    const auto next = bytes.settled();
    if (!next) return false;
    if (*next == end_) return true;
    const auto following = Resynchroniser(file_, *next, end_).next(static_cast<std::size_t>(header_size));
    return following && !following->empty() &&
           (following->front() == '\0' || (following->size() == static_cast<std::size_t>(header_size) &&
                                           id3v2_frame_id(*following, version_)));
  }

  BoundedFile& file_;
  std::int64_t end_;
  std::uint8_t version_;
  Resynchroniser bytes_;
  std::int64_t decoded_ = 0;
};

}  // namespace

std::unique_ptr<FrameBytes> stored_frame_bytes(BoundedFile& file, std::int64_t begin, std::int64_t end) {
  return std::make_unique<StoredBytes>(file, begin, end);
}

std::unique_ptr<FrameBytes> resynchronised_frame_bytes(BoundedFile& file, std::int64_t begin, std::int64_t end,
                                                       std::uint8_t version) {
  return std::make_unique<ResynchronisedBytes>(file, begin, end, version);
}

std::string resynchronised(std::string_view bytes) {
  std::string plain;
  plain.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    plain += bytes[at];
    if (bytes[at] == '\xFF' && at + 1 < bytes.size() && bytes[at + 1] == '\0') ++at;
  }
  return plain;
}

}  // namespace vaskel::platform::detail

#include "platform/audio_tags/id3v2_items.hpp"

#include <functional>
#include <memory>

#include "common/text.hpp"
#include "platform/audio_tags/id3v2_text.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::int64_t kHeaderSize = 10;
constexpr std::uint8_t kUnsynchronised = 0x80;
constexpr std::uint8_t kExtendedHeader = 0x40;  // in 2.2: the whole tag compressed
constexpr std::uint8_t kFooter = 0x10;

// Where the frames are read from: the file, or the tag's bytes once
// resynchronised.
using ReadAt = std::function<std::optional<std::string>(std::int64_t offset, std::size_t length)>;

bool is_syncsafe(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) & 0x80) return false;
  }
  return true;
}

std::uint64_t syncsafe_value(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char byte : bytes) value = (value << 7) | (static_cast<unsigned char>(byte) & 0x7F);
  return value;
}

// "\xFF\x00" stands for "\xFF" in unsynchronised bytes.
std::string resynchronised(std::string_view bytes) {
  std::string plain;
  plain.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    plain += bytes[at];
    if (bytes[at] == '\xFF' && at + 1 < bytes.size() && bytes[at + 1] == '\0') ++at;
  }
  return plain;
}

bool is_frame_id(std::string_view id) {
  for (const char c : id) {
    if ((c < 'A' || c > 'Z') && (c < '0' || c > '9')) return false;
  }
  return !id.empty();
}

class FrameWalk {
 public:
  FrameWalk(const Id3v2Tag& tag, ReadAt read, std::string_view key)
      : tag_(tag), read_(std::move(read)), key_(key) {}

  // Walks the frames in [begin, end).
  std::vector<std::string> texts(std::int64_t begin, std::int64_t end) {
    std::vector<std::string> found;
    const std::int64_t header_size = tag_.version == 2 ? 6 : 10;
    for (std::int64_t at = begin; at + header_size <= end;) {
      const auto header = read_(at, static_cast<std::size_t>(header_size));
      if (!header || header->size() != static_cast<std::size_t>(header_size) || header->front() == '\0') break;
      const std::string_view id = std::string_view(*header).substr(0, tag_.version == 2 ? 3 : 4);
      if (!is_frame_id(id)) break;
      const std::int64_t size = frame_size(*header, at);
      const std::int64_t body = at + header_size;
      if (size <= 0 || size > end - body) break;
      if ((id == "TXXX" || id == "TXX") && static_cast<std::uint64_t>(size) <= kItemBytesAtMost) {
        const std::uint8_t flags = tag_.version == 2 ? 0 : static_cast<std::uint8_t>((*header)[9]);
        if (auto bytes = read_(body, static_cast<std::size_t>(size)); bytes && bytes->size() == static_cast<std::size_t>(size)) {
          add_user_texts(found, flags, std::move(*bytes));
        }
      }
      at = body + size;
    }
    return found;
  }

 private:
  // 2.4 sizes are syncsafe, but some writers put plain integers there, as
  // in 2.3: where the syncsafe reading leads to no frame and the plain one
  // does, the plain one is taken.
  std::int64_t frame_size(std::string_view header, std::int64_t at) {
    if (tag_.version == 2) return static_cast<std::int64_t>(big_endian_at(header, 3, 3));
    const std::string_view field = header.substr(4, 4);
    const auto plain = static_cast<std::int64_t>(big_endian_at(field, 0, 4));
    if (tag_.version == 3 || !is_syncsafe(field)) return plain;
    const auto syncsafe = static_cast<std::int64_t>(syncsafe_value(field));
    if (syncsafe <= 127 || starts_frame(at + kHeaderSize + syncsafe)) return syncsafe;
    return starts_frame(at + kHeaderSize + plain) ? plain : syncsafe;
  }

  bool starts_frame(std::int64_t at) {
    const auto id = read_(at, 4);
    return id && id->size() == 4 && is_frame_id(*id);
  }

  void add_user_texts(std::vector<std::string>& found, std::uint8_t flags, std::string body) {
    std::size_t skipped = 0;
    if (tag_.version == 3) {
      if (flags & 0xC0) return;  // compressed or encrypted
      if (flags & 0x20) skipped += 1;  // group
    } else if (tag_.version == 4) {
      if (flags & 0x0C) return;  // compressed or encrypted
      if ((flags & 0x02) || (tag_.flags & kUnsynchronised)) body = resynchronised(body);
      if (flags & 0x40) skipped += 1;  // group
      if (flags & 0x01) skipped += 4;  // data length
    }
    if (body.size() <= skipped) return;
    const std::string_view field = std::string_view(body).substr(skipped);
    std::vector<std::string> texts = id3v2_texts(static_cast<std::uint8_t>(field.front()), field.substr(1));
    if (texts.empty() || !equals_ascii_case_insensitive(texts.front(), key_)) return;
    for (std::size_t i = 1; i < texts.size(); ++i) found.push_back(std::move(texts[i]));
  }

  const Id3v2Tag& tag_;
  ReadAt read_;
  std::string_view key_;
};

// The size of an extended header at `at`, or none when it cannot be read.
std::optional<std::int64_t> extended_header_size(const Id3v2Tag& tag, const ReadAt& read, std::int64_t at) {
  const auto field = read(at, 4);
  if (!field || field->size() != 4) return std::nullopt;
  // 2.3 counts the bytes after the size field, 2.4 the whole header.
  if (tag.version == 3) return 4 + static_cast<std::int64_t>(big_endian_at(*field, 0, 4));
  return static_cast<std::int64_t>(syncsafe_value(*field));
}

}  // namespace

std::int64_t Id3v2Tag::end() const {
  const bool footer = version == 4 && (flags & kFooter);
  return offset + kHeaderSize + body_size + (footer ? kHeaderSize : 0);
}

std::optional<Id3v2Tag> id3v2_tag_at(BoundedFile& file, std::int64_t offset) {
  const auto header = file.read(offset, kHeaderSize);
  if (!header || header->size() != kHeaderSize || !header->starts_with("ID3")) return std::nullopt;
  const auto version = static_cast<std::uint8_t>((*header)[3]);
  const std::string_view size = std::string_view(*header).substr(6, 4);
  if (version < 2 || version > 4 || (*header)[4] == '\xFF' || !is_syncsafe(size)) return std::nullopt;
  return Id3v2Tag{offset, version, static_cast<std::uint8_t>((*header)[5]),
                  static_cast<std::int64_t>(syncsafe_value(size))};
}

std::vector<std::string> id3v2_user_texts(BoundedFile& file, const Id3v2Tag& tag, std::string_view key) {
  if (tag.version == 2 && (tag.flags & kExtendedHeader)) return {};  // compressed, in no defined way
  std::int64_t begin = tag.offset + kHeaderSize;
  std::int64_t end = begin + tag.body_size;
  ReadAt read = [&file](std::int64_t offset, std::size_t length) { return file.read(offset, length); };
  // Before 2.4 the sizes count resynchronised bytes: the tag is read whole,
  // as far as the budget allows.
  if (tag.version < 4 && (tag.flags & kUnsynchronised)) {
    const auto bytes = file.read(begin, static_cast<std::size_t>(tag.body_size));
    if (!bytes) return {};
    auto plain = std::make_shared<const std::string>(resynchronised(*bytes));
    read = [plain](std::int64_t offset, std::size_t length) -> std::optional<std::string> {
      if (offset < 0 || static_cast<std::size_t>(offset) > plain->size()) return std::string();
      return plain->substr(static_cast<std::size_t>(offset), length);
    };
    begin = 0;
    end = static_cast<std::int64_t>(plain->size());
  }
  if (tag.version > 2 && (tag.flags & kExtendedHeader)) {
    const auto size = extended_header_size(tag, read, begin);
    if (!size) return {};
    begin += *size;
  }
  return FrameWalk(tag, std::move(read), key).texts(begin, end);
}

}  // namespace vaskel::platform::detail

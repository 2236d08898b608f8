/*
 * Finds an ID3v2 tag and collects the values of its user text frames whose description matches a
 * key. id3v2_tag_at checks the tag header and yields an Id3v2Tag; id3v2_user_texts then picks a
 * stored or resynchronised view of the tag's body, steps over an extended header and lets
 * FrameWalk go from frame to frame. Offsets in the walk count from the first byte after the tag
 * header, not from the start of the file. Damage ends the walk but keeps the texts found before
 * it.
 */
#include "platform/audio_tags/id3v2_items.hpp"

#include <memory>

#include "common/text.hpp"
#include "platform/audio_tags/id3v2_frame_bytes.hpp"
#include "platform/audio_tags/id3v2_frame_fields.hpp"
#include "platform/audio_tags/id3v2_frame_header.hpp"
#include "platform/audio_tags/id3v2_text.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::int64_t kHeaderSize = 10;
constexpr std::uint8_t kUnsynchronised = 0x80;
constexpr std::uint8_t kExtendedHeader = 0x40;  // in 2.2: the whole tag compressed
constexpr std::uint8_t kFooter = 0x10;

bool is_syncsafe(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) & 0x80) return false;
  }
  return true;
}

// Each byte gives seven bits, so 00 00 02 01 is 2 * 128 + 1 = 257.
std::uint64_t syncsafe_value(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char byte : bytes) value = (value << 7) | (static_cast<unsigned char>(byte) & 0x7F);
  return value;
}

// Holds references to the tag and the bytes and a view of the key, all of which must outlive the
// walk.
class FrameWalk {
 public:
  FrameWalk(const Id3v2Tag& tag, FrameBytes& bytes, std::string_view key) : tag_(tag), bytes_(bytes), key_(key) {}

  // Walks the frames from `begin` on.
  std::vector<std::string> texts(std::int64_t begin) {
    std::vector<std::string> found;
    const std::int64_t header_size = id3v2_frame_header_size(tag_.version);
    for (std::int64_t at = begin;;) {
      const auto header = bytes_.read(at, static_cast<std::size_t>(header_size));
      // A NUL where an id should begin is the padding after the last frame.
      if (!header || header->size() != static_cast<std::size_t>(header_size) || header->front() == '\0') break;
      const auto id = id3v2_frame_id(*header, tag_.version);
      if (!id) break;
      const std::int64_t size = frame_size(*header, at);
      const std::int64_t body = at + header_size;
      // Refusing sizes of zero or less keeps the walk moving forward, and the upper bound stops a
      // frame from claiming bytes beyond the tag.
      if (size <= 0 || size > bytes_.left(body)) break;
      if (is_user_text_frame(*id) && static_cast<std::uint64_t>(size) <= kItemBytesAtMost) {
        auto stored = bytes_.read(body, static_cast<std::size_t>(size));
        // A body that cannot be read in full loses only this frame's texts; the walk still tries
        // the next one.
        if (stored && stored->size() == static_cast<std::size_t>(size)) {
          add_user_texts(found, id3v2_frame_flags(*header, tag_.version), std::move(*stored));
        }
      }
      // This comes after the body is read, because resynchronised bytes can only be taken in
      // order.
      const auto next = bytes_.after(body, size);
      if (!next) break;
      at = *next;
    }
    return found;
  }

 private:
  // 2.4 sizes are syncsafe, but some writers put plain integers there, as
  // in 2.3: where the syncsafe reading leads to no frame and the plain one
  // does, the plain one is taken.
  std::int64_t frame_size(std::string_view header, std::int64_t at) {
    const std::int64_t plain = id3v2_plain_frame_size(header, tag_.version);
    const std::string_view field = header.substr(4, 4);
    // A size byte with its high bit set cannot be syncsafe, so the plain reading is the only one
    // left.
    if (tag_.version < 4 || !is_syncsafe(field)) return plain;
    const auto syncsafe = static_cast<std::int64_t>(syncsafe_value(field));
    // Up to 127 only the last byte is in use and both readings agree. Beyond that they differ: 00
    // 00 01 2C is 172 syncsafe and 300 plain. 172 stands unless no id follows it and one follows
    // 300, so a last frame before padding keeps the syncsafe size.
    if (syncsafe <= 127 || starts_frame(at + kHeaderSize + syncsafe)) return syncsafe;
    return starts_frame(at + kHeaderSize + plain) ? plain : syncsafe;
  }

  // Looks ahead of the walk, which works because only 2.4 tags get here and their stored bytes can
  // be read at any offset, in any order.
  bool starts_frame(std::int64_t at) {
    const auto header = bytes_.read(at, 4);
    return header && header->size() == 4 && id3v2_frame_id(*header, tag_.version);
  }

  void add_user_texts(std::vector<std::string>& found, std::uint8_t flags, std::string body) {
    const auto fields =
        id3v2_frame_fields(tag_.version, tag_.flags & kUnsynchronised, flags, std::move(body));
    if (!fields) return;
    // The fields are never empty here, so front() is valid; that byte gives the text encoding and
    // the rest is the text.
    std::vector<std::string> texts = id3v2_texts(static_cast<std::uint8_t>(fields->front()), std::string_view(*fields).substr(1));
    if (texts.empty() || !equals_ascii_case_insensitive(texts.front(), key_)) return;
    // The first text is the description compared with the key; the values follow it, and there may
    // be several.
    for (std::size_t i = 1; i < texts.size(); ++i) found.push_back(std::move(texts[i]));
  }

  const Id3v2Tag& tag_;
  FrameBytes& bytes_;
  std::string_view key_;
};

// The size of an extended header at `at`, or none when it cannot be read.
std::optional<std::int64_t> extended_header_size(const Id3v2Tag& tag, FrameBytes& bytes, std::int64_t at) {
  const auto field = bytes.read(at, 4);
  if (!field || field->size() != 4) return std::nullopt;
  // 2.3 counts the bytes after the size field, 2.4 the whole header.
  if (tag.version == 3) return 4 + static_cast<std::int64_t>(big_endian_at(*field, 0, 4));
  // A stored 6 therefore puts the first frame at 10 in 2.3 and at 6 in 2.4.
  return static_cast<std::int64_t>(syncsafe_value(*field));
}

}  // namespace

std::int64_t Id3v2Tag::end() const {
  // The body size counts neither header nor footer: a tag at 0 with a body of 257 ends at 267, or
  // at 277 with a footer.
  const bool footer = version == 4 && (flags & kFooter);
  return offset + kHeaderSize + body_size + (footer ? kHeaderSize : 0);
}

std::optional<Id3v2Tag> id3v2_tag_at(BoundedFile& file, std::int64_t offset) {
  const auto header = file.read(offset, kHeaderSize);
  if (!header || header->size() != kHeaderSize || !header->starts_with("ID3")) return std::nullopt;
  const auto version = static_cast<std::uint8_t>((*header)[3]);
  const std::string_view size = std::string_view(*header).substr(6, 4);
  // No valid tag has a revision byte of FF or a size byte with its high bit set, so these tests
  // reject data that merely begins with "ID3".
  if (version < 2 || version > 4 || (*header)[4] == '\xFF' || !is_syncsafe(size)) return std::nullopt;
  return Id3v2Tag{offset, version, static_cast<std::uint8_t>((*header)[5]),
                  static_cast<std::int64_t>(syncsafe_value(size))};
}

std::vector<std::string> id3v2_user_texts(BoundedFile& file, const Id3v2Tag& tag, std::string_view key) {
  if (tag.version == 2 && (tag.flags & kExtendedHeader)) return {};  // compressed, in no defined way
  const std::int64_t begin = tag.offset + kHeaderSize;
  const std::int64_t end = begin + tag.body_size;
  // Before 2.4 the frame sizes count resynchronised bytes.
  const std::unique_ptr<FrameBytes> bytes = tag.version < 4 && (tag.flags & kUnsynchronised)
                                                ? resynchronised_frame_bytes(file, begin, end, tag.version)
                                                : stored_frame_bytes(file, begin, end);
  std::int64_t first = 0;
  if (tag.version > 2 && (tag.flags & kExtendedHeader)) {
    // Reading the size takes four bytes from a resynchronised view, which cannot go back; the walk
    // can still start at first, since a 2.3 size gives at least 4.
    const auto size = extended_header_size(tag, *bytes, 0);
    if (!size) return {};
    first = *size;
  }
  return FrameWalk(tag, *bytes, key).texts(first);
}

}  // namespace vaskel::platform::detail

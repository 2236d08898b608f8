#include "platform/audio_tags.hpp"

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "platform/detail/bounded_file_stream.hpp"

namespace vaskel::platform {

namespace fs = std::filesystem;
using detail::BoundedFileStream;
using detail::ByteRange;

namespace {

// The most that the reader takes from one file: room for the tags of real
// files, cover art included, and a bound on what a search can cost.
constexpr std::int64_t kReadBudget = std::int64_t{16} << 20;

// How far into an MPEG file a tag or the first frame is looked for when the
// file does not start with an ID3v2 tag. TagLib's search would go on to the
// end of the file, at a high cost per byte.
constexpr std::int64_t kMpegSearchWindow = std::int64_t{256} << 10;

constexpr std::int64_t kApeFooterSize = 32;
constexpr std::int64_t kId3v1Size = 128;

// Where the tags at the end of an MPEG file begin: an APE tag, with or
// without an ID3v1 tag behind it, else the room of an ID3v1 tag and an APE
// footer.
std::int64_t mpeg_tail_begin(BoundedFileStream& stream, std::int64_t length) {
  const std::int64_t tail = std::min(length, kId3v1Size + kApeFooterSize);
  std::int64_t begin = length - tail;
  stream.seek(begin);
  const TagLib::ByteVector bytes = stream.readBlock(static_cast<unsigned long>(tail));
  for (const std::int64_t footer : {length - kApeFooterSize, length - kId3v1Size - kApeFooterSize}) {
    const std::int64_t at = footer - (length - tail);
    if (at < 0 || !bytes.containsAt("APETAGEX", static_cast<unsigned int>(at))) continue;
    const std::int64_t size = bytes.toUInt(static_cast<unsigned int>(at + 12), false);
    begin = std::min(begin, footer + kApeFooterSize - size);
  }
  return std::max<std::int64_t>(begin, 0);
}

// An MPEG file that starts with an ID3v2 tag is read as it is. Any other is
// read only near its start, where a real file's first frame or tag lies,
// and at its end, where the ID3v1 and APE tags lie.
void bound_mpeg_search(BoundedFileStream& stream) {
  stream.seek(0);
  if (stream.readBlock(3) == TagLib::ByteVector("ID3", 3)) return;
  const std::int64_t length = stream.length();
  stream.restrict_to({{0, kMpegSearchWindow}, {mpeg_tail_begin(stream, length), length}});
}

// Collects the values of the matching items, tag after tag.
class ItemCollector {
 public:
  explicit ItemCollector(std::string_view key) : key_(key) {}

  // A tag that a file lacks is passed as null.
  template <class Tag>
  void add(const Tag* tag) {
    if (tag != nullptr) add_properties(tag->properties());
  }

  // MP4 tags present freeform items only as unsupported data, so those are
  // read from the item map: "----:{mean}:{name}" is keyed by its name.
  void add(const TagLib::MP4::Tag* tag) {
    if (tag == nullptr) return;
    const TagLib::MP4::ItemMap items = tag->itemMap();
    for (auto item = items.begin(); item != items.end(); ++item) {
      const std::string name = item->first.to8Bit(true);
      if (name.rfind("----:", 0) != 0) continue;
      const std::size_t colon = name.find(':', 5);
      if (colon == std::string::npos) continue;
      if (equals_ascii_case_insensitive(std::string_view(name).substr(colon + 1), key_)) {
        add_values(item->second.toStringList());
      }
    }
  }

  std::vector<std::string> texts() && { return std::move(texts_); }

 private:
  void add_properties(const TagLib::PropertyMap& properties) {
    for (auto property = properties.begin(); property != properties.end(); ++property) {
      if (equals_ascii_case_insensitive(property->first.to8Bit(true), key_)) {
        add_values(property->second);
      }
    }
  }

  void add_values(const TagLib::StringList& values) {
    for (const TagLib::String& value : values) texts_.push_back(value.to8Bit(true));
  }

  std::string_view key_;
  std::vector<std::string> texts_;
};

enum class AudioFormat { Mpeg, Mp4, Wave, Aiff, Flac, Vorbis, Opus };

std::optional<AudioFormat> format_named(std::string_view extension) {
  const std::string lower = ascii_lower(extension);
  if (lower == "mp3" || lower == "aac") return AudioFormat::Mpeg;
  if (lower == "mp4" || lower == "m4a" || lower == "alac") return AudioFormat::Mp4;
  if (lower == "wav" || lower == "wave") return AudioFormat::Wave;
  if (lower == "aif" || lower == "aiff") return AudioFormat::Aiff;
  if (lower == "flac") return AudioFormat::Flac;
  if (lower == "ogg") return AudioFormat::Vorbis;
  if (lower == "opus") return AudioFormat::Opus;
  return std::nullopt;
}

// Reads the file as `format` and hands its tags to the collector. ID3v1
// tags hold no custom items and are passed over.
void collect_tags(BoundedFileStream& stream, AudioFormat format, ItemCollector& items) {
  constexpr bool kReadProperties = false;
  switch (format) {
    case AudioFormat::Mpeg: {
      bound_mpeg_search(stream);
      TagLib::MPEG::File audio(&stream, TagLib::ID3v2::FrameFactory::instance(), kReadProperties);
      if (!audio.isValid()) return;
      items.add(audio.ID3v2Tag(false));
      items.add(audio.APETag(false));
      return;
    }
    case AudioFormat::Mp4: {
      TagLib::MP4::File audio(&stream, kReadProperties);
      if (audio.isValid()) items.add(audio.tag());
      return;
    }
    case AudioFormat::Wave: {
      TagLib::RIFF::WAV::File audio(&stream, kReadProperties);
      if (audio.isValid() && audio.hasID3v2Tag()) items.add(audio.ID3v2Tag());
      return;
    }
    case AudioFormat::Aiff: {
      TagLib::RIFF::AIFF::File audio(&stream, kReadProperties);
      if (audio.isValid() && audio.hasID3v2Tag()) items.add(audio.tag());
      return;
    }
    case AudioFormat::Flac: {
      TagLib::FLAC::File audio(&stream, TagLib::ID3v2::FrameFactory::instance(), kReadProperties);
      if (!audio.isValid()) return;
      items.add(audio.xiphComment(false));
      items.add(audio.ID3v2Tag(false));
      return;
    }
    case AudioFormat::Vorbis: {
      TagLib::Ogg::Vorbis::File audio(&stream, kReadProperties);
      if (audio.isValid()) items.add(audio.tag());
      return;
    }
    case AudioFormat::Opus: {
      TagLib::Ogg::Opus::File audio(&stream, kReadProperties);
      if (audio.isValid()) items.add(audio.tag());
      return;
    }
  }
}

}  // namespace

std::vector<std::string> custom_tag_texts(const fs::path& file, std::string_view key) {
  // TagLib takes the name as a C string: a NUL inside would name another file.
  if (file.native().find('\0') != std::string::npos) return {};
  const std::string name = file.filename().native();
  const auto extension = name_extension(name);
  if (!extension) return {};
  // A name of no known format is never opened.
  const auto format = format_named(*extension);
  if (!format) return {};
  BoundedFileStream stream(file.c_str(), kReadBudget);
  if (!stream.isOpen()) return {};
  ItemCollector items(key);
  collect_tags(stream, *format, items);
  return std::move(items).texts();
}

}  // namespace vaskel::platform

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

#include "common/path_names.hpp"
#include "common/text.hpp"

namespace vaskel::platform {

namespace fs = std::filesystem;

namespace {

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

// Opens the file as the format its extension names and hands its tags to
// the collector. ID3v1 tags hold no custom items and are passed over.
void collect_by_extension(const fs::path& file, std::string_view extension, ItemCollector& items) {
  const char* name = file.c_str();
  constexpr bool kReadProperties = false;
  const std::string lower = ascii_lower(extension);
  if (lower == "mp3" || lower == "aac") {
    TagLib::MPEG::File audio(name, kReadProperties);
    if (!audio.isValid()) return;
    items.add(audio.ID3v2Tag(false));
    items.add(audio.APETag(false));
  } else if (lower == "mp4" || lower == "m4a" || lower == "alac") {
    TagLib::MP4::File audio(name, kReadProperties);
    if (audio.isValid()) items.add(audio.tag());
  } else if (lower == "wav" || lower == "wave") {
    TagLib::RIFF::WAV::File audio(name, kReadProperties);
    if (audio.isValid() && audio.hasID3v2Tag()) items.add(audio.ID3v2Tag());
  } else if (lower == "aif" || lower == "aiff") {
    TagLib::RIFF::AIFF::File audio(name, kReadProperties);
    if (audio.isValid() && audio.hasID3v2Tag()) items.add(audio.tag());
  } else if (lower == "flac") {
    TagLib::FLAC::File audio(name, kReadProperties);
    if (!audio.isValid()) return;
    items.add(audio.xiphComment(false));
    items.add(audio.ID3v2Tag(false));
  } else if (lower == "ogg") {
    TagLib::Ogg::Vorbis::File audio(name, kReadProperties);
    if (audio.isValid()) items.add(audio.tag());
  } else if (lower == "opus") {
    TagLib::Ogg::Opus::File audio(name, kReadProperties);
    if (audio.isValid()) items.add(audio.tag());
  }
}

}  // namespace

std::vector<std::string> custom_tag_texts(const fs::path& file, std::string_view key) {
  // TagLib takes the name as a C string: a NUL inside would name another file.
  if (file.native().find('\0') != std::string::npos) return {};
  const std::string name = file.filename().native();
  const auto extension = name_extension(name);
  if (!extension) return {};
  ItemCollector items(key);
  collect_by_extension(file, *extension, items);
  return std::move(items).texts();
}

}  // namespace vaskel::platform

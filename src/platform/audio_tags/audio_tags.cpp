#include "platform/audio_tags/audio_tags.hpp"

#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cstdint>
#include <optional>

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "platform/audio_tags/ape_items.hpp"
#include "platform/audio_tags/bounded_file.hpp"
#include "platform/audio_tags/bounded_file_stream.hpp"
#include "platform/audio_tags/flac_comment.hpp"
#include "platform/audio_tags/id3v2_items.hpp"
#include "platform/audio_tags/mp4_freeform_items.hpp"
#include "platform/audio_tags/riff_id3_chunk.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform {

namespace fs = std::filesystem;
using detail::BoundedFile;
using Texts = std::vector<std::string>;

namespace {

// The most that the reader takes from one file: many times what the tags
// of a real file take once their pictures are passed over, and a bound on
// what a search through a damaged file can cost.
constexpr std::int64_t kReadBudget = std::int64_t{16} << 20;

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

void append(Texts& texts, Texts more) {
  texts.insert(texts.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

Texts id3v2_texts_at(BoundedFile& file, std::int64_t offset, std::string_view key) {
  const auto tag = detail::id3v2_tag_at(file, offset);
  return tag ? detail::id3v2_user_texts(file, *tag, key) : Texts{};
}

// The ID3v2 tag at the start of an MPEG file, or the first one within its
// first bytes.
std::optional<detail::Id3v2Tag> leading_id3v2_tag(BoundedFile& file) {
  const auto start = file.read(0, detail::kJunkBytesAtMost + 3);
  if (!start) return std::nullopt;
  for (std::size_t at = start->find("ID3"); at != std::string::npos; at = start->find("ID3", at + 1)) {
    if (auto tag = detail::id3v2_tag_at(file, static_cast<std::int64_t>(at))) return tag;
  }
  return std::nullopt;
}

Texts mpeg_texts(BoundedFile& file, std::string_view key) {
  Texts texts;
  if (const auto tag = leading_id3v2_tag(file)) texts = detail::id3v2_user_texts(file, *tag, key);
  append(texts, detail::ape_texts(file, key));
  return texts;
}

// A FLAC stream may follow an ID3v2 tag, whose items come after the
// comment's.
Texts flac_texts(BoundedFile& file, std::string_view key) {
  const auto tag = detail::id3v2_tag_at(file, 0);
  auto texts = detail::flac_comment_texts(file, tag ? tag->end() : 0, key);
  if (!texts) return {};
  if (tag) append(*texts, detail::id3v2_user_texts(file, *tag, key));
  return std::move(*texts);
}

Texts riff_texts(BoundedFile& file, detail::RiffForm form, std::string_view key) {
  const auto chunk = detail::riff_id3_chunk(file, form);
  return chunk ? id3v2_texts_at(file, *chunk, key) : Texts{};
}

// Ogg files are read by TagLib, whose Vorbis comment presents every field
// as a property.
template <class OggFile>
Texts ogg_texts(BoundedFile& file, const fs::path& path, std::string_view key) {
  detail::BoundedFileStream stream(file, path.native());
  constexpr bool kReadProperties = false;
  OggFile audio(&stream, kReadProperties);
  if (!audio.isValid() || audio.tag() == nullptr) return {};
  Texts texts;
  const TagLib::PropertyMap properties = audio.tag()->properties();
  for (auto property = properties.begin(); property != properties.end(); ++property) {
    if (!equals_ascii_case_insensitive(property->first.to8Bit(true), key)) continue;
    for (const TagLib::String& value : property->second) texts.push_back(value.to8Bit(true));
  }
  return texts;
}

Texts tag_texts(BoundedFile& file, AudioFormat format, const fs::path& path, std::string_view key) {
  switch (format) {
    case AudioFormat::Mpeg: return mpeg_texts(file, key);
    case AudioFormat::Mp4: return detail::mp4_freeform_texts(file, key);
    case AudioFormat::Wave: return riff_texts(file, detail::RiffForm::Wave, key);
    case AudioFormat::Aiff: return riff_texts(file, detail::RiffForm::Aiff, key);
    case AudioFormat::Flac: return flac_texts(file, key);
    case AudioFormat::Vorbis: return ogg_texts<TagLib::Ogg::Vorbis::File>(file, path, key);
    case AudioFormat::Opus: return ogg_texts<TagLib::Ogg::Opus::File>(file, path, key);
  }
  return {};
}

}  // namespace

std::vector<std::string> custom_tag_texts(const fs::path& file, std::string_view key) {
  // A NUL would cut the name short and name another file.
  if (file.native().find('\0') != std::string::npos) return {};
  const std::string name = file.filename().native();
  const auto extension = name_extension(name);
  if (!extension) return {};
  // A name of no known format is never opened.
  const auto format = format_named(*extension);
  if (!format) return {};
  auto opened = BoundedFile::open(file, kReadBudget);
  if (!opened) return {};
  return tag_texts(*opened, *format, file, key);
}

}  // namespace vaskel::platform

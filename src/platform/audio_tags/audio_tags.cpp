#include "platform/audio_tags/audio_tags.hpp"

#include <cstdint>
#include <optional>

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "platform/audio_tags/ape_items.hpp"
#include "platform/audio_tags/bounded_file.hpp"
#include "platform/audio_tags/flac_comment.hpp"
#include "platform/audio_tags/id3v2_items.hpp"
#include "platform/audio_tags/mp4_freeform_items.hpp"
#include "platform/audio_tags/mpeg_stream.hpp"
#include "platform/audio_tags/ogg_comment.hpp"
#include "platform/audio_tags/riff_id3_chunk.hpp"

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

Texts mpeg_texts(BoundedFile& file, std::string_view key) {
  Texts texts;
  if (const auto tag = detail::leading_id3v2_tag(file)) texts = detail::id3v2_user_texts(file, *tag, key);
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

Texts tag_texts(BoundedFile& file, AudioFormat format, std::string_view key) {
  switch (format) {
    case AudioFormat::Mpeg: return mpeg_texts(file, key);
    case AudioFormat::Mp4: return detail::mp4_freeform_texts(file, key);
    case AudioFormat::Wave: return riff_texts(file, detail::RiffForm::Wave, key);
    case AudioFormat::Aiff: return riff_texts(file, detail::RiffForm::Aiff, key);
    case AudioFormat::Flac: return flac_texts(file, key);
    case AudioFormat::Vorbis: return detail::ogg_comment_texts(file, detail::OggCodec::Vorbis, key);
    case AudioFormat::Opus: return detail::ogg_comment_texts(file, detail::OggCodec::Opus, key);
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
  return tag_texts(*opened, *format, key);
}

}  // namespace vaskel::platform

/*
 * Puts a cover picture and the SOUNDSWITCH_ID into a bare audio file through TagLib's writers, and
 * reads the id back through TagLib's readers, as the answer that the product's readers are
 * measured against. Writing and reading both choose the TagLib class from the file's lower-cased
 * extension and throw on one they do not handle. On the writing side the fill functions turn a
 * TagLibTag into frames or fields, and a save that fails becomes an exception. On the reading side
 * each tag in the file is brought to a PropertyMap, and the first value that is a UUID wins.
 */
#include "platform/audio_tags/taglib_tags.hpp"

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "common/text.hpp"
#include "platform/uuid_text.hpp"

namespace vaskel::testing {

namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "SOUNDSWITCH_ID";

// The length goes along with the pointer, so the NUL bytes within picture data are kept.
TagLib::ByteVector bytes_of(const std::string& bytes) {
  return TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// Lower-cased, so that "a.MP3" and "a.mp3" take the same branch in the chains of comparisons
// below.
std::string extension_of(const fs::path& file) { return ascii_lower(file.extension().string()); }

// TagLib reports a failed save only by its return value. The exception stops a test there, before
// it compares readers on a file that never got its tag.
void saved(bool ok, const fs::path& file) {
  if (!ok) throw std::runtime_error("TagLib could not save " + file.string());
}

// The frame is handed over as a raw pointer: addFrame makes the tag its owner, so callers must not
// delete it.
TagLib::ID3v2::Frame* id3v2_picture(const TagLibTag& tag) {
  auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
  frame->setMimeType("image/jpeg");
  frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  frame->setPicture(bytes_of(picture_data(tag.picture_bytes)));
  return frame;
}

// The caller owns the result. addPicture takes it over, while fill_xiph, where it only renders the
// picture into a field, holds it in a unique_ptr.
TagLib::FLAC::Picture* flac_picture(const TagLibTag& tag) {
  auto* picture = new TagLib::FLAC::Picture;
  picture->setMimeType("image/jpeg");
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setData(bytes_of(picture_data(tag.picture_bytes)));
  return picture;
}

// Frames are stored in the order they are added, so the two mutually exclusive conditions around
// the text frame decide whether the reader meets the picture before or after the id. With
// picture_bytes 0 neither holds and the text frame stands alone.
void fill_id3v2(TagLib::ID3v2::Tag& id3v2, const TagLibTag& tag) {
  auto* user_text = new TagLib::ID3v2::UserTextIdentificationFrame(tag.encoding);
  user_text->setDescription(kKey);
  user_text->setText(TagLib::String(tag.id, TagLib::String::UTF8));
  if (tag.picture_bytes > 0 && tag.picture_first) id3v2.addFrame(id3v2_picture(tag));
  id3v2.addFrame(user_text);
  if (tag.picture_bytes > 0 && !tag.picture_first) id3v2.addFrame(id3v2_picture(tag));
}

// Any value but 3 gives 2.4, the default of TagLibTag.
TagLib::ID3v2::Version id3v2_version(const TagLibTag& tag) {
  return tag.id3v2_version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

// Shared by the Ogg formats and FLAC; the FLAC writer passes a tag without a picture, so it leaves
// at the first return.
void fill_xiph(TagLib::Ogg::XiphComment& comment, const TagLibTag& tag) {
  comment.addField(kKey, TagLib::String(tag.id, TagLib::String::UTF8));
  if (tag.picture_bytes == 0) return;
  if (!tag.picture_first) {
    comment.addPicture(flac_picture(tag));
    return;
  }
  // A picture added as a picture is written after the fields; as a field
  // it takes its name's place among them, ahead of the id.
  const std::unique_ptr<TagLib::FLAC::Picture> picture(flac_picture(tag));
  // Base64 is plain ASCII, so Latin-1 carries it unchanged. It makes 4 characters of every 3
  // bytes: a 9,000,000-byte picture becomes a field of about 12,000,000 characters.
  comment.addField("METADATA_BLOCK_PICTURE", TagLib::String(picture->render().toBase64(), TagLib::String::Latin1));
}

// The file must already hold an MPEG stream. StripOthers leaves only the kind of tag just saved,
// so a case named for APE cannot be answered from an ID3v2 tag, nor the other way round. The
// `false` given to the constructor skips the audio properties, which play no part here.
void write_mpeg(const fs::path& file, const TagLibTag& tag) {
  TagLib::MPEG::File mpeg(file.c_str(), false);
  if (tag.ape) {
    mpeg.APETag(true)->addValue(kKey, TagLib::String(tag.id, TagLib::String::UTF8));
    saved(mpeg.save(TagLib::MPEG::File::APE, TagLib::File::StripOthers), file);
    return;
  }
  fill_id3v2(*mpeg.ID3v2Tag(true), tag);
  saved(mpeg.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, id3v2_version(tag)), file);
}

// picture_first is not consulted: the items are kept in a map sorted by name, so the order of the
// setItem calls does not reach the file.
void write_mp4(const fs::path& file, const TagLibTag& tag) {
  TagLib::MP4::File mp4(file.c_str(), false);
  mp4.tag()->setItem("----:com.apple.iTunes:SOUNDSWITCH_ID",
                     TagLib::StringList(TagLib::String(tag.id, TagLib::String::UTF8)));
  if (tag.picture_bytes > 0) {
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, bytes_of(picture_data(tag.picture_bytes))));
    mp4.tag()->setItem("covr", covers);
  }
  saved(mp4.save(), file);
}

// Vorbis::File and Opus::File both give a XiphComment from tag(), so one body serves both.
// Validity is checked before the comment is touched, since a stream TagLib cannot parse has none
// to fill.
template <class OggFile>
void write_ogg(const fs::path& file, const TagLibTag& tag) {
  OggFile ogg(file.c_str(), false);
  if (!ogg.isValid()) throw std::runtime_error("TagLib does not read " + file.string());
  fill_xiph(*ogg.tag(), tag);
  saved(ogg.save(), file);
}

// TagLib 1.13 keeps the freeform items of an MP4 file out of its
// PropertyMap, under their full names ("----:com.apple.iTunes:NAME"): they
// are given by the name after their mean, as the product keys them.
TagLib::PropertyMap freeform_items(const TagLib::MP4::Tag& tag) {
  TagLib::PropertyMap items;
  for (const auto& [name, item] : tag.itemMap()) {
    const std::string full = name.to8Bit(true);
    if (!full.starts_with("----:")) continue;
    // The search starts past the 5 characters of "----:". In
    // "----:com.apple.iTunes:SOUNDSWITCH_ID" it finds the colon at index 21, and the name begins
    // at 22. An item with no second colon has no name and is skipped.
    const std::size_t mean_end = full.find(':', 5);
    if (mean_end == std::string::npos) continue;
    // PropertyMap ignores the case of keys, so items whose names differ only in case end up under
    // one key, their values side by side.
    items.insert(TagLib::String(full.substr(mean_end + 1), TagLib::String::UTF8), item.toStringList());
  }
  return items;
}

// The tags TagLib reads from the file, in the order the product reads
// them: ID3v2 before APE in an MPEG file, the comment before ID3v2 in a
// FLAC file.
std::vector<TagLib::PropertyMap> taglib_tags(const fs::path& file) {
  const std::string extension = extension_of(file);
  // properties() returns its map by value, so the entries outlive the TagLib file object, which is
  // destroyed at the end of its branch.
  std::vector<TagLib::PropertyMap> tags;
  if (extension == ".mp3") {
    TagLib::MPEG::File mpeg(file.c_str(), false);
    if (mpeg.ID3v2Tag()) tags.push_back(mpeg.ID3v2Tag()->properties());
    if (mpeg.APETag()) tags.push_back(mpeg.APETag()->properties());
  } else if (extension == ".flac") {
    TagLib::FLAC::File flac(file.c_str(), false);
    if (flac.xiphComment()) tags.push_back(flac.xiphComment()->properties());
    if (flac.ID3v2Tag()) tags.push_back(flac.ID3v2Tag()->properties());
  } else if (extension == ".m4a") {
    TagLib::MP4::File mp4(file.c_str(), false);
    if (mp4.isValid()) tags.push_back(freeform_items(*mp4.tag()));
  } else if (extension == ".wav") {
    TagLib::RIFF::WAV::File wav(file.c_str(), false);
    if (wav.isValid()) tags.push_back(wav.ID3v2Tag()->properties());
  } else if (extension == ".aiff") {
    TagLib::RIFF::AIFF::File aiff(file.c_str(), false);
    if (aiff.isValid()) tags.push_back(aiff.tag()->properties());
  } else if (extension == ".ogg") {
    TagLib::Ogg::Vorbis::File vorbis(file.c_str(), false);
    if (vorbis.isValid()) tags.push_back(vorbis.tag()->properties());
  } else if (extension == ".opus") {
    TagLib::Ogg::Opus::File opus(file.c_str(), false);
    if (opus.isValid()) tags.push_back(opus.tag()->properties());
  } else {
    throw std::runtime_error("no TagLib reader for " + file.string());
  }
  return tags;
}

}  // namespace

// The file must exist and hold a bare stream of the format its extension names; TagLib edits it in
// place.
void write_with_taglib(const fs::path& file, const TagLibTag& tag) {
  const std::string extension = extension_of(file);
  if (extension == ".mp3") return write_mpeg(file, tag);
  if (extension == ".m4a") return write_mp4(file, tag);
  if (extension == ".ogg") return write_ogg<TagLib::Ogg::Vorbis::File>(file, tag);
  if (extension == ".opus") return write_ogg<TagLib::Ogg::Opus::File>(file, tag);
  if (extension == ".flac") {
    TagLib::FLAC::File flac(file.c_str(), false);
    // Only the id is passed on, so picture_bytes is 0 in fill_xiph and the comment gets no
    // picture. The picture goes into a FLAC picture block of its own instead, and picture_first
    // has no effect.
    fill_xiph(*flac.xiphComment(true), TagLibTag{tag.id});
    if (tag.picture_bytes > 0) flac.addPicture(flac_picture(tag));
    return saved(flac.save(), file);
  }
  if (extension == ".wav") {
    TagLib::RIFF::WAV::File wav(file.c_str(), false);
    fill_id3v2(*wav.ID3v2Tag(), tag);
    return saved(wav.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers, id3v2_version(tag)), file);
  }
  if (extension == ".aiff") {
    TagLib::RIFF::AIFF::File aiff(file.c_str(), false);
    fill_id3v2(*aiff.tag(), tag);
    return saved(aiff.save(id3v2_version(tag)), file);
  }
  throw std::runtime_error("no TagLib writer for " + file.string());
}

// Seeding with the size makes the data repeatable without storing it, as the standard fixes the
// sequence of minstd_rand. Each byte is bits 8 to 15 of one draw.
std::string picture_data(std::size_t size) {
  std::minstd_rand bytes(static_cast<std::minstd_rand::result_type>(size));
  std::string data(size, '\0');
  for (char& byte : data) byte = static_cast<char>(bytes() >> 8);
  return data;
}

std::optional<std::string> taglib_soundswitch_id(const fs::path& file) {
  for (const TagLib::PropertyMap& tag : taglib_tags(file)) {
    for (const auto& [key, values] : tag) {
      if (!equals_ascii_case_insensitive(key.to8Bit(true), kKey)) continue;
      for (const TagLib::String& value : values) {
        // A value that is not a UUID does not end the search: with "none" and then a UUID under
        // the same key, or in a later tag, the UUID is returned.
        if (auto id = platform::normalize_uuid(trim_white_space(value.to8Bit(true)))) return id;
      }
    }
  }
  return std::nullopt;
}

}  // namespace vaskel::testing

// Small real audio files with tags, built byte by byte: just enough of each
// format for a tag reader to find its tags (no playable audio).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vaskel::testing {

// (key, text) pairs of tag items, in order.
using TagItems = std::vector<std::pair<std::string, std::string>>;

// An ID3v2.3 tag of TXXX frames (ISO-8859-1 texts), keyed by description,
// and a TIT2 title frame ahead of them.
std::string id3v2_tag(const TagItems& user_texts);

// An ID3v2.3 frame, and a tag of such frames.
std::string id3v2_frame(const std::string& id, const std::string& body);
std::string id3v2_tag_of(const std::string& frames);

// The body of a TXXX frame with an ISO-8859-1 description and text.
std::string id3v2_user_text(const std::string& description, const std::string& text);

// An APEv2 tag (footer only) of UTF-8 text items, as it ends a file.
std::string ape_tag(const TagItems& items);

// Four MPEG-1 layer III frame headers with empty frames after the given
// tag bytes (an ID3v2 tag in front, an APE tag behind).
std::string mp3_file(const std::string& id3v2, const std::string& ape = {});

// "fLaC", a STREAMINFO block and a VORBIS_COMMENT block of "KEY=text"
// fields.
std::string flac_file(const TagItems& comments);

// FLAC metadata block types.
inline constexpr int kFlacComment = 4;
inline constexpr int kFlacPicture = 6;

// "fLaC", a STREAMINFO block and the given (type, body) blocks, the last
// one marked so.
std::string flac_file_of(const std::vector<std::pair<int, std::string>>& blocks);

// The body of a VORBIS_COMMENT block of "KEY=text" fields.
std::string vorbis_comment(const TagItems& comments);

// A RIFF WAVE file with "fmt ", "data" and an "id3 " chunk holding the tag.
std::string wav_file(const std::string& id3v2);

// A FORM AIFF file with a COMM chunk and an "ID3 " chunk holding the tag.
std::string aiff_file(const std::string& id3v2);

// An MP4 file (ftyp, moov/udta/meta/ilst) with a title item and one
// freeform item "----:com.apple.iTunes:{key}" per pair.
std::string m4a_file(const TagItems& freeform);

// An MP4 atom: its size, its type, its body.
std::string mp4_atom(const std::string& type, const std::string& body);

// The item "----:com.apple.iTunes:{key}" with one UTF-8 text.
std::string mp4_freeform_item(const std::string& key, const std::string& text);

// An MP4 file whose moov/udta/meta/ilst holds `items` (atoms) after a
// title item, with `moov_before` (atoms) ahead of udta in moov.
std::string m4a_file_of(const std::string& items, const std::string& moov_before = {});

}  // namespace vaskel::testing

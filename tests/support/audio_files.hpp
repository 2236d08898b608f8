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

// An APEv2 tag (footer only) of UTF-8 text items, as it ends a file.
std::string ape_tag(const TagItems& items);

// Four MPEG-1 layer III frame headers with empty frames after the given
// tag bytes (an ID3v2 tag in front, an APE tag behind).
std::string mp3_file(const std::string& id3v2, const std::string& ape = {});

// "fLaC", a STREAMINFO block and a VORBIS_COMMENT block of "KEY=text"
// fields.
std::string flac_file(const TagItems& comments);

// A RIFF WAVE file with "fmt ", "data" and an "id3 " chunk holding the tag.
std::string wav_file(const std::string& id3v2);

// A FORM AIFF file with a COMM chunk and an "ID3 " chunk holding the tag.
std::string aiff_file(const std::string& id3v2);

// An MP4 file (ftyp, moov/udta/meta/ilst) with a title item and one
// freeform item "----:com.apple.iTunes:{key}" per pair.
std::string m4a_file(const TagItems& freeform);

}  // namespace vaskel::testing

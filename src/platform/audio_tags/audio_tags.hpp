// The audio-file tag reader: the custom items of the tags in a track's file.
// TagLib reads Ogg files; every other format has a reader of its own here
// that reads only the items it looks for, so that neither cover art nor a
// tag nested to any depth costs more than its headers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::platform {

// The texts of every custom tag item of the file whose key equals `key`
// ignoring ASCII case: tags in the reader's order (ID3v2 before APE in an
// MPEG file, the Vorbis comment before ID3v2 in a FLAC file), items and
// their values in stored order. Custom items are ID3v2 TXXX frames, APE and
// Vorbis comment fields, and MP4 freeform ("----") items, which are keyed
// by their name.
//
// The format comes from the extension alone (ASCII case ignored), never
// from the content: mp3 and aac (an ADTS stream carries its tags as an MP3
// file does) are read as MPEG; mp4, m4a and alac (ALAC lives in an MP4
// container) as MP4; wav and wave as WAVE; aif and aiff as AIFF; flac, ogg
// (Vorbis) and opus as such. Only tags are read, no audio properties and
// no pictures.
//
// The file is opened once, without waiting and without following a link,
// and read only when it is a regular file. At most a fixed number of bytes
// is read from it, whatever it holds, so that a file of zeros costs no more
// than a real one. An MPEG file's ID3v2 tag is looked for within its first
// 1024 bytes, its APE tag at its end.
//
// Empty when the extension names none of these formats, when the file
// cannot be opened or is not of its format, or when no item fits.
std::vector<std::string> custom_tag_texts(const std::filesystem::path& file, std::string_view key);

}  // namespace vaskel::platform

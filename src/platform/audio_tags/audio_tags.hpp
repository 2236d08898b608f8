// The audio-file tag reader: the custom items of the tags in a track's
// file. Readers of the product's own take a tag's headers and only the
// items they look for, and pass over everything else by its declared size
// without reading it, so that neither cover art nor a tag nested to any
// depth costs more than its headers.
//
// The format comes from the extension alone (ASCII case ignored), never
// from the content. What is read of each, and what never is:
// - mp3, aac (an ADTS stream carries its tags as an MPEG file does): the
//   ID3v2 tag at the start of the file, or behind junk before the first
//   MPEG frame (kMpegJunkBytesAtMost of it), then the APEv2 tag at the end, in
//   front of an ID3v1 tag if there is one. Never the audio, nor ID3v1.
// - ID3v2, versions 2.2 to 2.4, wherever it lies: the frame headers and
//   the bodies of small TXXX frames ("TXX" in 2.2 and in iTunes' 2.3 tags),
//   resynchronised where the tag or the frame is unsynchronised and
//   inflated where compressed. Never the bodies of other frames (pictures
//   among them), frames nested in others (chapters, tables of contents),
//   encrypted frames, or an ID3v2 tag after the audio.
// - mp4, m4a, alac (ALAC lives in an MP4 container): the freeform ("----")
//   items of moov/udta/meta/ilst, keyed by their name. Never other atoms,
//   media data or cover art.
// - wav, wave; aif, aiff: the ID3v2 tag of the first "ID3 " or "id3 "
//   chunk. Never the audio, nor INFO lists.
// - flac: the VORBIS_COMMENT block, then an ID3v2 tag in front of the
//   stream. Never other metadata blocks (pictures among them), nor audio.
// - ogg (Vorbis), opus: the Vorbis comment of the second packet, read page
//   by page. Never the audio packets, nor Vorbis' identification and setup
//   packets.
// An item larger than kItemBytesAtMost is passed over unread wherever it
// is (a picture field of a Vorbis comment, one stored as an APE item).
//
// The file is opened once, without waiting and without following a link,
// and read only when it is a regular file. At most a fixed number of bytes
// is read from it, whatever it holds, so that a file of zeros costs no
// more than a real one.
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
// Vorbis comment fields, and MP4 freeform items.
//
// Empty when the extension names none of these formats, when the file
// cannot be opened or is not of its format, or when no item fits.
std::vector<std::string> custom_tag_texts(const std::filesystem::path& file, std::string_view key);

}  // namespace vaskel::platform

/*
 * Runs stored file names and paths through file_name_pair and compares the artist and title it
 * finds, or the lack of a pair. Each row fills a fresh track with just these two fields, so no row
 * can affect another.
 */
#include "matching/detail/file_name_pair.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::matching::detail {
namespace {

// For "Artist - Song (Official Video) (2).mp3" the extension, the number and the marker all go,
// leaving "Artist" and "Song". Only the first spaced dash splits: "Art – Song — Mix" keeps its
// second dash in the title.
TEST(FileNamePair, ReadsArtistAndTitleFromTheFileName) {
  const struct {
    // Once this is not blank the path is not consulted, even if no pair results: "Song.mp3" gives
    // none although the path holds "C - D".
    std::string filename;
    // Both slashes and backslashes end a folder name.
    std::string path;
    // Empty when there is no separator, no artist before it, or no file name at all, as in
    // "Music/".
    std::optional<FileNamePair> pair;
  } cases[] = {
      {"", "Music/Artist - Song (Official Video) (2).mp3", FileNamePair{"Artist", "Song"}},
      {"", "Music/Song.mp3", std::nullopt},
      {"", "C:\\Music\\Artist - Song [1].flac", FileNamePair{"Artist", "Song"}},
      {"", "Music/Artist - Title (2) [1].mp3", FileNamePair{"Artist", "Title"}},
      {"", "Music/Artist - Title (Remix).mp3", FileNamePair{"Artist", "Title (Remix)"}},
      {"", "Music/Artist - Title ().mp3", FileNamePair{"Artist", "Title ()"}},
      {"", "Music/Artist - Title(2).mp3", FileNamePair{"Artist", "Title(2)"}},  // no space before it
      {"", "Music/Artist - Title (2a).mp3", FileNamePair{"Artist", "Title (2a)"}},
      {"", "Music/Artist - Song [LYRICS] (1).mp3", FileNamePair{"Artist", "Song"}},
      {"", "Music/Artist - Song - Official Video.mp3", FileNamePair{"Artist", "Song"}},
      {"", "Music/Artist - Song (Lyric Video) [Official Audio].mp3", FileNamePair{"Artist", "Song"}},
      {"", "Music/Artist - Song (Official Video).mp3", FileNamePair{"Artist", "Song"}},
      // Markers begin with a space, and the split trimmed the title.
      {"", "Music/Artist - (Official Video).mp3", FileNamePair{"Artist", "(Official Video)"}},
      {"", "Music/Artist -  - Official Video.mp3", FileNamePair{"Artist", "- Official Video"}},
      {"", "Music/ - Song.mp3", std::nullopt},
      {"", "Music/Artist - Song", FileNamePair{"Artist", "Song"}},
      {"", "Music/.Artist - Song", FileNamePair{".Artist", "Song"}},  // a leading dot starts no extension
      {"", "Music/Artist - Song.v2.mp3", FileNamePair{"Artist", "Song.v2"}},
      {"", "Music/", std::nullopt},
      {"", "", std::nullopt},
      {"", "Music/Art \u2013 Song \u2014 Mix.wav", FileNamePair{"Art", "Song \u2014 Mix"}},
      // A stored filename wins over the path, untrimmed; a blank one does not.
      {"A - B.mp3", "Music/C - D.mp3", FileNamePair{"A", "B"}},
      {"  A - B.mp3", "Music/C - D.mp3", FileNamePair{"A", "B"}},
      {" \t ", "Music/C - D.mp3", FileNamePair{"C", "D"}},
      {"Song.mp3", "Music/C - D.mp3", std::nullopt},
  };
  for (const auto& c : cases) {
    // The quotes make blank and padded names visible in a failure.
    SCOPED_TRACE("'" + c.filename + "' / '" + c.path + "'");
    library::CatalogTrack track;
    track.filename = c.filename;
    track.path = c.path;
    EXPECT_EQ(file_name_pair(track), c.pair);
  }
}

}  // namespace
}  // namespace vaskel::matching::detail

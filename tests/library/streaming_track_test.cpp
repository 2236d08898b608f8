/*
 * Checks which combinations of streaming source, uri and path make a track a streaming one, and
 * which texts count as having a URL scheme. A source that is not blank is enough by itself;
 * otherwise the uri or the path can decide, and a file uri leaves the decision to the path.
 */
#include "library/streaming_track.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::library {
namespace {

TEST(StreamingTrack, TellsStreamingEntriesFromLocalFiles) {
  struct Case {
    std::string name;
    std::string streaming_source, uri, path;
    bool streaming;
  };
  // The bytes E2 80 83 are an em space in UTF-8, so blank means more than ASCII white space. The
  // word "tidal" is enough as a source, but as a uri it needs its colon.
  const Case cases[] = {
      {"plain local path", "", "", "../Music/a.mp3", false},
      {"a streaming source", "tidal", "", "../Music/a.mp3", true},
      {"a streaming source of spaces", "  \t", "", "../Music/a.mp3", false},
      {"a streaming source of other white space", "\xE2\x80\x83", "", "../Music/a.mp3", false},
      {"a uri in capitals", "", "SPOTIFY:track:1", "../Music/a.mp3", true},
      {"a uri with spaces around", "", "  beatport:1 ", "", true},
      {"each prefix: amazon", "", "amazon:x", "", true},
      {"each prefix: beatsource", "", "beatsource:x", "", true},
      {"each prefix: soundcloud", "", "soundcloud:x", "", true},
      {"a prefix without its colon", "", "tidal", "", false},
      {"a path beginning tidal: with no uri", "", "", "tidal:tracks:5", true},
      {"a web address as uri", "", "https://example.com/a.mp3", "", true},
      {"an address of any scheme", "", "x-app://whatever", "", true},
      {"a file uri decides nothing", "", "file:///media/a.mp3", "../Music/a.mp3", false},
      {"a file uri, then a streaming path", "", "file:///media/a.mp3", "tidal:1", true},
      {"a file uri in capitals is lower-cased first", "", "FILE:///media/a.mp3", "", false},
      {"a file path in capitals", "", "", "FILE:///media/a.mp3", false},
      {"an address inside the path", "", "", "Music/https://a.mp3", true},
      {"all empty", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_streaming_track(c.streaming_source, c.uri, c.path), c.streaming);
  }
}

TEST(StreamingTrack, AnyTextWithTheSchemeSeparatorHasAScheme) {
  EXPECT_TRUE(has_url_scheme("https://x"));
  // The separator "://" is enough, with nothing after it. "tidal:tracks:1" lacks it and counts as
  // streaming only by its prefix.
  EXPECT_TRUE(has_url_scheme("a://"));
  EXPECT_TRUE(has_url_scheme("Music/x://y.mp3"));
  EXPECT_FALSE(has_url_scheme("tidal:tracks:1"));
  EXPECT_FALSE(has_url_scheme("file:/a.mp3"));
  EXPECT_FALSE(has_url_scheme(""));
}

}  // namespace
}  // namespace vaskel::library

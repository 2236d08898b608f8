#include "spotify/playlist_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::spotify {
namespace {

const std::string kId = "37i9dQZF1DXcBWIGoYBM5M";

const std::string kParseMessage = "Vlož platný odkaz na verejný Spotify playlist.";
const std::string kHttpsMessage = "Spotify odkaz musí používať zabezpečenú adresu https://.";
const std::string kHostMessage = "Podporované sú iba odkazy z open.spotify.com.";
const std::string kNoPlaylistMessage = "Odkaz neukazuje na Spotify playlist.";
const std::string kNoIdMessage = "V Spotify odkaze chýba identifikátor playlistu.";
const std::string kBadIdMessage = "Spotify playlist má neplatný identifikátor.";

struct LinkCase {
  std::string name;
  std::string text;
  std::string id;       // set when accepted
  std::string message;  // set when refused
};

TEST(SpotifyPlaylistLink, AcceptsUrisAndWebPlayerLinksAndNamesEveryRefusal) {
  const std::string ten(10, 'a'), sixty_four(64, 'Z');
  const LinkCase cases[] = {
      // Accepted URIs.
      {"uri", "spotify:playlist:" + kId, kId, ""},
      {"uri with blanks around and after the prefix", "  spotify:playlist:   " + kId + " \t", kId, ""},
      {"uri trimmed of Unicode white space", "\xC2\xA0spotify:playlist:" + kId + "\xE3\x80\x80", kId, ""},
      // Accepted links.
      {"link", "https://open.spotify.com/playlist/" + kId, kId, ""},
      {"www host", "https://www.open.spotify.com/playlist/" + kId, kId, ""},
      {"scheme in capitals", "HTTPS://open.spotify.com/playlist/" + kId, kId, ""},
      {"host in capitals", "https://OPEN.Spotify.COM/playlist/" + kId, kId, ""},
      {"port, query and fragment ignored", "https://open.spotify.com:8443/playlist/" + kId + "?si=ab12#top", kId, ""},
      {"user information ignored", "https://user:secret@open.spotify.com/playlist/" + kId, kId, ""},
      {"language segment before", "https://open.spotify.com/intl-sk/playlist/" + kId, kId, ""},
      {"user path before", "https://open.spotify.com/user/dj/playlist/" + kId, kId, ""},
      {"slash after the id", "https://open.spotify.com/playlist/" + kId + "/", kId, ""},
      {"first playlist segment wins", "https://open.spotify.com/playlist/" + kId + "/playlist/OtherId12345", kId, ""},
      {"letter case of the id kept", "https://open.spotify.com/playlist/AbCdEfGhIjKl", "AbCdEfGhIjKl", ""},
      {"10 characters", "spotify:playlist:" + ten, ten, ""},
      {"64 characters", "https://open.spotify.com/playlist/" + sixty_four, sixty_four, ""},
      // Not an absolute address.
      {"empty", "", "", kParseMessage},
      {"white space only", " \t ", "", kParseMessage},
      {"no scheme", "open.spotify.com/playlist/" + kId, "", kParseMessage},
      {"plain words", "my playlist", "", kParseMessage},
      {"no host", "https://", "", kParseMessage},
      {"port out of range", "https://open.spotify.com:99999/playlist/" + kId, "", kParseMessage},
      // Not https.
      {"http", "http://open.spotify.com/playlist/" + kId, "", kHttpsMessage},
      {"uri prefix with a capital S", "Spotify:playlist:" + kId, "", kHttpsMessage},
      {"other uri kind", "spotify:album:" + kId, "", kHttpsMessage},
      {"ftp", "ftp://open.spotify.com/playlist/" + kId, "", kHttpsMessage},
      // Other hosts.
      {"parent domain", "https://spotify.com/playlist/" + kId, "", kHostMessage},
      {"other subdomain", "https://play.spotify.com/playlist/" + kId, "", kHostMessage},
      {"subdomain of the host", "https://evil.open.spotify.com/playlist/" + kId, "", kHostMessage},
      {"www twice", "https://www.www.open.spotify.com/playlist/" + kId, "", kHostMessage},
      {"trailing dot", "https://open.spotify.com./playlist/" + kId, "", kHostMessage},
      {"host as a prefix of another", "https://open.spotify.com.evil.example/playlist/" + kId, "", kHostMessage},
      {"host in the user information", "https://open.spotify.com@evil.example/playlist/" + kId, "", kHostMessage},
      {"backslash ends the host", "https://evil.example\\@open.spotify.com/playlist/" + kId, "", kHostMessage},
      {"slashes skipped up to the host", "https:///playlist/" + kId, "", kHostMessage},
      {"ip address", "https://[::1]/playlist/" + kId, "", kHostMessage},
      // Paths that are not playlists.
      {"album", "https://open.spotify.com/album/" + kId, "", kNoPlaylistMessage},
      {"track", "https://open.spotify.com/track/" + kId, "", kNoPlaylistMessage},
      {"playlist in capitals", "https://open.spotify.com/Playlist/" + kId, "", kNoPlaylistMessage},
      {"root path", "https://open.spotify.com/", "", kNoPlaylistMessage},
      {"playlist only in the query", "https://open.spotify.com/?playlist=" + kId, "", kNoPlaylistMessage},
      {"path ends with playlist", "https://open.spotify.com/playlist", "", kNoIdMessage},
      {"language segment, then playlist at the end", "https://open.spotify.com/intl-de/playlist", "", kNoIdMessage},
      // Bad identifiers.
      {"uri prefix alone", "spotify:playlist:", "", kBadIdMessage},
      {"uri with a query", "spotify:playlist:" + kId + "?si=1", "", kBadIdMessage},
      {"empty segment after playlist", "https://open.spotify.com/playlist/", "", kBadIdMessage},
      {"two slashes before the id", "https://open.spotify.com/playlist//" + kId, "", kBadIdMessage},
      {"9 characters", "spotify:playlist:" + std::string(9, 'a'), "", kBadIdMessage},
      {"65 characters", "https://open.spotify.com/playlist/" + std::string(65, 'a'), "", kBadIdMessage},
      {"hyphen", "https://open.spotify.com/playlist/abc-defghijk", "", kBadIdMessage},
      {"underscore", "spotify:playlist:abc_defghijk", "", kBadIdMessage},
      {"percent-encoded letter stays encoded", "https://open.spotify.com/playlist/%41bcdefghijk", "", kBadIdMessage},
      {"letter outside ASCII", "https://open.spotify.com/playlist/\xC4\x8C" "abcdefghijk", "", kBadIdMessage},
      {"letter outside ASCII in a uri", "spotify:playlist:\xC4\x8C" "abcdefghijk", "", kBadIdMessage},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> id = parse_spotify_playlist_id(c.text);
    if (c.message.empty()) {
      ASSERT_TRUE(id.ok()) << id.error().message;
      EXPECT_EQ(*id, c.id);
    } else {
      ASSERT_FALSE(id.ok()) << *id;
      EXPECT_EQ(id.error().message, c.message);
    }
  }
}

TEST(SpotifyPlaylistId, TrimsTheCandidateAndKeepsItsLetterCase) {
  EXPECT_EQ(*validate_spotify_playlist_id(" \xC2\xA0" "AbCdEfGhIj\t"), "AbCdEfGhIj");
  EXPECT_EQ(validate_spotify_playlist_id("").error().message, kBadIdMessage);
  EXPECT_EQ(validate_spotify_playlist_id("AbCd EfGhIj").error().message, kBadIdMessage);
}

}  // namespace
}  // namespace vaskel::spotify

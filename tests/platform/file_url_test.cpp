// Which file URLs name a local file, and the POSIX path they give.
#include "platform/file_url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vaskel::platform {
namespace {

TEST(FileUrlToPath, GivesLocalPathsOnlyForTheLocalHost) {
  struct Case {
    std::string name;
    std::string url;
    // nullopt marks a URL that must give no path at all.
    std::optional<std::string> path;
  };
  // Decoding happens once per segment: "My%20Song%21" becomes "My Song!", while "%zz" and "%4" are
  // not two hex digits and stay. "%2F" is refused, since a decoded slash would turn one name into
  // two, and "%00" because a C path ends at a NUL. "%2e%2E" counts as "..", so it removes "Music".
  const Case cases[] = {
      {"empty host", "file:///media/usb/Music/a.mp3", "/media/usb/Music/a.mp3"},
      {"localhost", "file://localhost/media/usb/a.mp3", "/media/usb/a.mp3"},
      {"localhost in capitals", "file://LocalHost/a.mp3", "/a.mp3"},
      {"segments decoded", "file:///Music/My%20Song%21.mp3", "/Music/My Song!.mp3"},
      {"non-ASCII as written", "file:///M\xC3\xBAsica/\xC3\xA1.mp3", "/M\xC3\xBAsica/\xC3\xA1.mp3"},
      {"non-ASCII percent-encoded", "file:///M%C3%BAsica/a.mp3", "/M\xC3\xBAsica/a.mp3"},
      {"bad escapes pass through", "file:///a%zz%4.mp3", "/a%zz%4.mp3"},
      {"encoded backslash is a name character", "file:///a%5Cb.mp3", "/a\\b.mp3"},
      {"dot segments resolved", "file:///Music/x/../a.mp3", "/Music/a.mp3"},
      {"encoded dot segments resolved", "file:///Music/%2e%2E/a.mp3", "/a.mp3"},
      {"empty segments kept", "file:///Music//a.mp3", "/Music//a.mp3"},
      {"query and fragment not looked at", "file:///a.mp3?x#y", "/a.mp3"},
      {"root", "file:///", "/"},
      {"another host", "file://server/share/a.mp3", std::nullopt},
      {"an IP host", "file://127.0.0.1/a.mp3", std::nullopt},
      {"a Windows drive", "file:///E:/Music/a.mp3", std::nullopt},
      {"an encoded Windows drive", "file:///E%3a/Music/a.mp3", std::nullopt},
      {"a drive in the host's place", "file://E|/Music/a.mp3", std::nullopt},
      {"encoded slash", "file:///Music%2Fa.mp3", std::nullopt},
      {"encoded NUL", "file:///a%00.mp3", std::nullopt},
      {"decoded bytes not UTF-8", "file:///a%FF.mp3", std::nullopt},
      {"truncated UTF-8", "file:///a%C3.mp3", std::nullopt},
      {"not a file URL", "https://h/a.mp3", std::nullopt},
      {"not a URL", "/media/usb/a.mp3", std::nullopt},
      {"a host that does not parse", "file://a%20b/a.mp3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = file_url_to_path(c.url);
    if (c.path) {
      ASSERT_TRUE(path.has_value());
      // The bytes are compared, not the paths: fs::path equality goes by elements and would take
      // "/Music//a.mp3" and "/Music/a.mp3" as equal, which would leave the row on empty segments
      // without effect.
      EXPECT_EQ(path->native(), *c.path);
    } else {
      // The message is evaluated only when the check fails, which is when there is a path to
      // print.
      EXPECT_FALSE(path.has_value()) << path->native();
    }
  }
}

}  // namespace
}  // namespace vaskel::platform

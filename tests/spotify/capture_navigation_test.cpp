#include "spotify/capture_navigation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.hpp"
#include "spotify/capture_message.hpp"
#include "spotify/capture_script.hpp"

namespace vaskel::spotify {
namespace {

using namespace std::chrono_literals;

TEST(CaptureNavigation, AllowsOnlyHttpsPagesOfTheWebPlayer) {
  struct Case {
    std::string address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M", true},
      {"https://www.open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M", true},
      {"https://OPEN.Spotify.COM/intl-sk/playlist/x?si=1#top", true},
      {"https://open.spotify.com:8443/playlist/x", true},
      {"HTTPS://open.spotify.com/", true},
      {"https://user:secret@open.spotify.com/", true},
      {"http://open.spotify.com/playlist/x", false},
      {"https://open.spotify.com./playlist/x", false},
      {"https://accounts.spotify.com/login", false},
      {"https://spotify.com/", false},
      {"https://xopen.spotify.com/", false},
      {"https://www.www.open.spotify.com/", false},
      {"https://open.spotify.com.evil.example/playlist/x", false},
      {"https://open.spotify.com@evil.example/playlist/x", false},
      {"https://evil.example/?next=https://open.spotify.com/", false},
      {"https://evil.example\\@open.spotify.com/", false},
      {"wss://open.spotify.com/socket", false},
      {"about:blank", false},
      {"data:text/html,<p>x</p>", false},
      {"javascript:alert(1)", false},
      {"blob:https://open.spotify.com/1234", false},
      {"file:///etc/passwd", false},
      {"https://151.101.2.2/playlist/x", false},
      {"open.spotify.com/playlist/x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(is_allowed_capture_navigation(c.address), c.allowed);
  }
}

// Everything `send` put into a channel, read back from it.
template <class Send>
std::vector<std::string> sent(Send send) {
  CaptureChannel channel = make_capture_channel();
  send(channel.sender);
  channel.sender = CaptureSender(nullptr);
  std::vector<std::string> messages;
  while (auto message = channel.receiver.receive(0s)) messages.push_back(*message);
  return messages;
}

// Everything sent through the title handler.
std::vector<std::string> forwarded(std::string_view address, const std::vector<std::string>& titles) {
  return sent([&](const CaptureSender& sender) {
    for (const std::string& title : titles) forward_capture_title(address, title, sender);
  });
}

TEST(CaptureTitles, ForwardsTheRestOfPrefixedTitlesUnchanged) {
  const std::string page = "https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M";
  EXPECT_EQ(forwarded(page, {"Spotify – Web Player",
                             "__VASKEL_SPOTIFY_CAPTURE__:{\"kind\":\"batch\",\"sequence\":1}",
                             "__VASKEL_SPOTIFY_CAPTURE__:",
                             "__VASKEL_SPOTIFY_CAPTURE_",
                             "__vaskel_spotify_capture__:{\"kind\":\"done\"}",
                             " __VASKEL_SPOTIFY_CAPTURE__:{}",
                             "__VASKEL_SPOTIFY_CAPTURE__: {\"kind\":\"Ž\"} "}),
            (std::vector<std::string>{"{\"kind\":\"batch\",\"sequence\":1}", "", " {\"kind\":\"Ž\"} "}));
}

TEST(CaptureTitles, IgnoresTitlesWhileThePageIsNotTheWebPlayers) {
  const std::vector<std::string> titles = {"__VASKEL_SPOTIFY_CAPTURE__:{\"kind\":\"done\"}"};
  for (const char* address : {"https://accounts.example.com/login", "http://open.spotify.com/playlist/x",
                              "about:blank", ""}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(forwarded(address, titles), std::vector<std::string>{});
  }
}

TEST(CaptureTitles, IgnoresASendAfterTheLoopHasGone) {
  CaptureChannel channel = make_capture_channel();
  { CaptureReceiver gone = std::move(channel.receiver); }
  forward_capture_title("https://open.spotify.com/", "__VASKEL_SPOTIFY_CAPTURE__:{}", channel.sender);
  EXPECT_FALSE(channel.sender.send("x"));
}

// A page of the web player that could not load at all ends the capture
// as the script does for a page that never shows; the loop reads it as the
// script's error message. A failed load of any other page changes nothing.
TEST(CaptureLoadFailure, EndsTheCaptureOnlyForAPageOfTheWebPlayer) {
  const auto ended = [](std::string_view address) {
    return sent([&](const CaptureSender& sender) { end_capture_on_failed_load(address, sender); });
  };
  for (const char* address : {"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M",
                              "https://www.open.spotify.com:8443/playlist/x"}) {
    SCOPED_TRACE(address);
    const std::vector<std::string> messages = ended(address);
    ASSERT_EQ(messages.size(), 1u);
    const auto message = read_capture_message(messages[0]);
    ASSERT_TRUE(message) << message.error().message;
    EXPECT_EQ(*message, (CaptureMessage{.kind = "error", .error = "SPOTIFY_SCROLL_PAGE_NOT_READY"}));
  }
  for (const char* address : {"https://accounts.example.com/login", "http://open.spotify.com/playlist/x",
                              "about:blank", ""}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(ended(address), std::vector<std::string>{});
  }
}

TEST(CaptureScript, IsCompiledInAsItStandsInItsSourceFile) {
  const auto source = read_file_bytes(VASKEL_CAPTURE_SCRIPT_SOURCE);
  ASSERT_TRUE(source) << source.error().message;
  EXPECT_EQ(capture_script(), *source);
  // The web view takes it as a C string.
  EXPECT_EQ(capture_script().find('\0'), std::string_view::npos);
}

}  // namespace
}  // namespace vaskel::spotify

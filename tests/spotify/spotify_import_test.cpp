// load_spotify_track_list through the real dispatcher, with capture windows
// that replay the titles a capture script would have set.
#include "spotify/spotify_import.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.hpp"
#include "common/file_io.hpp"
#include "common/json.hpp"
#include "spotify/capture_message.hpp"
#include "support/folder_files.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "tools/transcript_capture_windows.hpp"

namespace vaskel::spotify {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RecordedAnswer;
using testing::ScopedEnvironment;
using testing::TempDir;
using testing::TestHost;
using tools::TranscriptCaptureWindows;
using Event = std::pair<std::string, std::string>;

const std::string kId = "37i9dQZF1DXcBWIGoYBM5M";
const std::string kLink = "https://open.spotify.com/playlist/" + kId + "?si=abc";
const std::string kStartAddress = "https://open.spotify.com/playlist/" + kId;

// The title the script sets for one message.
std::string title(const OrderedJson& message) {
  return std::string(kCaptureTitlePrefix) + compact_json(message);
}

OrderedJson batch(std::vector<std::array<std::string, 3>> tracks, std::uint64_t expected = 3,
                  std::string_view kind = "batch") {
  OrderedJson list = OrderedJson::array();
  for (const auto& [position, artist, name] : tracks) {
    list.push_back(OrderedJson{{"position", std::stoull(position)}, {"title", name}, {"artist", artist}});
  }
  return OrderedJson{{"kind", kind}, {"playlistName", "Nočná jazda"}, {"expectedCount", expected},
                     {"tracks", list}};
}

const std::string kFirstTwo = title(batch({{"1", "Ľudo Sova", "Ťava"}, {"2", "A", "B"}}));
const std::string kThird = title(batch({{"3", "Spotify", "Unavailable item #3"}}));
const std::string kDone = title(batch({}, 3, "done"));

Event progress(std::uint64_t loaded, std::uint64_t expected, std::string_view name = "Nočná jazda") {
  return {std::string(kSpotifyProgressEvent),
          compact_json(OrderedJson{{"loaded", loaded}, {"expected", expected}, {"playlistName", name}})};
}

mode_t permission_bits(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// A host with the replaying capture windows and per-user folders of the
// test's own.
struct CaptureHost {
  CaptureHost() {
    host.set_capture_windows(&windows);
    host.set_data_folder(data);
  }

  RecordedAnswer load(json args) { return host.invoke("load_spotify_track_list", std::move(args)); }
  RecordedAnswer load() { return load({{"url", kLink}, {"language", "sk"}}); }

  CaptureWindowSettings settings() const {
    return CaptureWindowSettings{"vaskel-spotify-capture", kStartAddress, "Vaskel \xE2\x80\x93 Spotify", 1400,
                                 1000, data / "spotify-capture-webview"};
  }

  TempDir temp;
  fs::path data = temp.path() / "data" / "app.id";
  fs::path runtime = temp.path() / "run";
  ScopedEnvironment runtime_variable{"XDG_RUNTIME_DIR", runtime.string()};
  TranscriptCaptureWindows windows;
  TestHost host;
};

class SpotifyImportCommand : public ::testing::Test, protected CaptureHost {};

TEST_F(SpotifyImportCommand, CapturesThePlaylistIntoATemporaryTrackList) {
  windows.add_transcript({{"Spotify – Web Player", kFirstTwo, kThird, kDone}});
  const RecordedAnswer answer = load();
  ASSERT_TRUE(answer.resolved) << answer.json;

  const json file = json::parse(answer.json);
  const std::string path = file["path"];
  EXPECT_TRUE(std::regex_match(path, std::regex(runtime.string() + "/vaskel/spotify-" + kId +
                                                "-[1-9][0-9]*-[1-9][0-9]*\\.txt")))
      << path;
  EXPECT_EQ(answer.json, compact_json(OrderedJson{{"path", path},
                                                   {"fileName", "Spotify \xE2\x80\x93 Nočná jazda"},
                                                   {"lineCount", 3},
                                                   {"sourceKind", "spotify"},
                                                   {"playlistName", "Nočná jazda"}}));
  EXPECT_EQ(read_file_bytes(path).value(), "Ľudo Sova - Ťava\r\nA - B\r\nSpotify - Unavailable item #3\r\n");

  // The first event once the window is up, then one per message read.
  EXPECT_EQ(host.events(), (std::vector<Event>{progress(0, 0, "Spotify playlist"), progress(2, 3),
                                                progress(3, 3), progress(3, 3)}));
  // A leftover window goes first; the one built is destroyed at the end.
  EXPECT_EQ(windows.destroyed_labels(), std::vector<std::string>{"vaskel-spotify-capture"});
  EXPECT_EQ(windows.windows(),
            (std::vector<TranscriptCaptureWindows::Window>{{1, settings(), /*destroyed=*/true}}));
  EXPECT_EQ(permission_bits(data / "spotify-capture-webview"), 0700u);
}

TEST_F(SpotifyImportCommand, TakesTheUriFormAndAnyLanguage) {
  for (const json& args : {json{{"url", " spotify:playlist:" + kId + " "}},
                           json{{"url", kLink}, {"language", nullptr}},
                           json{{"url", kLink}, {"language", "xx"}, {"other", 5}}}) {
    SCOPED_TRACE(args.dump());
    windows.add_transcript({{kFirstTwo, kThird, kDone}});
    const RecordedAnswer answer = load(args);
    ASSERT_TRUE(answer.resolved) << answer.json;
    EXPECT_EQ(json::parse(answer.json)["lineCount"], 3);
    EXPECT_EQ(windows.windows().back().settings, settings());
    // Each list is a new file, named by the millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Every way the command can fail, with its exact answer, what it emitted
// and what it left.
TEST_F(SpotifyImportCommand, AnswersEachFailureWithItsText) {
  struct Case {
    std::string name;
    std::function<void(CaptureHost&)> arrange;
    std::string url;
    std::string answer;
    std::size_t events;          // progress events emitted
    bool window_built;           // and so destroyed again
    bool data_folder_made;
  };
  const std::string empty_message_fault = read_capture_message("").error().message;
  const Case cases[] = {
      {"a link of another site", {}, "https://example.com/playlist/" + kId,
       "Podporované sú iba odkazy z open.spotify.com.", 0, false, false},
      {"a link that is no address", {}, "open.spotify.com/playlist/" + kId,
       "Vlož platný odkaz na verejný Spotify playlist.", 0, false, false},
      {"a host without a web view", [](CaptureHost& t) { t.host.set_capture_windows(nullptr); }, kLink,
       "SPOTIFY_SCROLL_WINDOW: the Spotify capture needs the desktop application, which shows the "
       "playlist page in a window of its own",
       0, false, false},
      {"no per-user data folder", [](CaptureHost& t) { t.host.set_data_folder(std::nullopt); }, kLink,
       "SPOTIFY_SCROLL_CACHE: the per-user data folder is unknown (neither XDG_DATA_HOME nor HOME is an "
       "absolute path)",
       0, false, false},
      {"a file where the data folder goes",
       [](CaptureHost& t) {
         fs::create_directories(t.data);
         testing::write_file(t.data / "spotify-capture-webview", "x");
       },
       kLink, "SPOTIFY_SCROLL_CACHE: Not a directory (os error 20)", 0, false, false},
      {"a window the shell cannot build",
       [](CaptureHost& t) { t.windows.add_build_failure("no display"); }, kLink,
       "SPOTIFY_SCROLL_WINDOW: no display", 0, false, true},
      {"the script's own error",
       [](CaptureHost& t) {
         t.windows.add_transcript(
             {{title(OrderedJson{{"kind", "error"}, {"error", "SPOTIFY_SCROLL_COUNT_MISSING"}, {"sequence", 1}})}});
       },
       kLink, "SPOTIFY_SCROLL_COUNT_MISSING", 2, true, true},
      {"a window gone before the script was done",
       [](CaptureHost& t) { t.windows.add_transcript({{kFirstTwo}}); }, kLink,
       "SPOTIFY_SCROLL_TIMEOUT: loaded=2 expected=3", 2, true, true},
      {"a capture short of its count",
       [](CaptureHost& t) { t.windows.add_transcript({{kFirstTwo, kDone}}); }, kLink,
       "SPOTIFY_SCROLL_INCOMPLETE: loaded=2 expected=3", 3, true, true},
      {"a message that does not read",
       [](CaptureHost& t) {
         t.windows.add_transcript({{kFirstTwo, std::string(kCaptureTitlePrefix), kDone}});
       },
       kLink, "SPOTIFY_SCROLL_MESSAGE: " + empty_message_fault, 2, true, true},
      {"a temporary list that cannot be written",
       [](CaptureHost& t) {
         fs::create_directories(t.runtime);
         testing::write_file(t.runtime / "vaskel", "x");
         t.windows.add_transcript({{kFirstTwo, kThird, kDone}});
       },
       kLink, "Nepodarilo sa pripraviť dočasný Spotify import: Not a directory (os error 20)", 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureHost test;
    if (c.arrange) c.arrange(test);
    const RecordedAnswer answer = test.load({{"url", c.url}});
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, compact_json(OrderedJson(c.answer)));
    EXPECT_EQ(test.host.events().size(), c.events);
    const auto built = test.windows.windows();
    ASSERT_EQ(built.size(), c.window_built ? 1u : 0u);
    if (c.window_built) {
      EXPECT_TRUE(built[0].destroyed);
    }
    EXPECT_EQ(fs::is_directory(test.data / "spotify-capture-webview"), c.data_folder_made);
    // No list is written unless the capture succeeded.
    EXPECT_FALSE(fs::is_directory(test.runtime / "vaskel"));
  }
}

TEST_F(SpotifyImportCommand, RefusesMissingOrMistypedArgumentsBeforeAnything) {
  const RecordedAnswer missing = load(json::object());
  EXPECT_FALSE(missing.resolved);
  EXPECT_EQ(missing.json,
            compact_json(OrderedJson("invalid args `url` for command `load_spotify_track_list`: "
                                     "command load_spotify_track_list missing required key url")));
  const RecordedAnswer language = load({{"url", kLink}, {"language", 3}});
  EXPECT_FALSE(language.resolved);
  EXPECT_EQ(language.json.rfind("\"invalid args `language` for command `load_spotify_track_list`: ", 0), 0u)
      << language.json;
  EXPECT_TRUE(host.events().empty());
  EXPECT_TRUE(windows.windows().empty());
  EXPECT_TRUE(windows.destroyed_labels().empty());
}

// A window kept open takes the rest of its titles later, as a page that
// is still scrolling sets them: the capture waits for them and then ends.
TEST_F(SpotifyImportCommand, WindowKeptOpenTakesTheRestOfItsTitlesLater) {
  EXPECT_EQ(windows.continue_transcript({kThird}), 0u);
  windows.add_transcript({{kFirstTwo}, /*keep_open=*/true});
  testing::AnswerLog answers;
  app::dispatch(host, TestHost::call("load_spotify_track_list", {{"url", kLink}}, answers));
  // No limit of its own, as for the answers: a busy machine may hold the
  // capture back for seconds, and CTest's timeout stops a hang.
  while (host.events().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(host.events(), (std::vector<Event>{progress(0, 0, "Spotify playlist"), progress(2, 3)}));
  EXPECT_EQ(windows.continue_transcript({kThird, kDone}), 1u);
  const RecordedAnswer answer = answers.wait_for(1).front();
  ASSERT_TRUE(answer.resolved) << answer.json;
  EXPECT_EQ(read_file_bytes(json::parse(answer.json)["path"].get<std::string>()).value(),
            "Ľudo Sova - Ťava\r\nA - B\r\nSpotify - Unavailable item #3\r\n");
  EXPECT_TRUE(windows.windows().at(0).destroyed);
  EXPECT_EQ(windows.continue_transcript({kDone}), 0u);
}

// The second capture destroys the first one's window, which ends the first
// capture; each destroys at its end only the window it built.
TEST_F(SpotifyImportCommand, SecondCaptureEndsTheFirst) {
  windows.add_transcript({{kFirstTwo}, /*keep_open=*/true});
  windows.add_transcript({{kFirstTwo, kThird, kDone}});
  testing::AnswerLog first;
  app::dispatch(host, TestHost::call("load_spotify_track_list", {{"url", kLink}}, first));
  while (windows.windows().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(windows.windows().size(), 1u);

  const RecordedAnswer second = load();
  EXPECT_TRUE(second.resolved) << second.json;
  const RecordedAnswer ended = first.wait_for(1).front();
  EXPECT_FALSE(ended.resolved);
  EXPECT_EQ(ended.json, compact_json(OrderedJson("SPOTIFY_SCROLL_TIMEOUT: loaded=2 expected=3")));
  EXPECT_EQ(windows.destroyed_labels(),
            (std::vector<std::string>{"vaskel-spotify-capture", "vaskel-spotify-capture"}));
  const auto built = windows.windows();
  ASSERT_EQ(built.size(), 2u);
  EXPECT_TRUE(built[0].destroyed);
  EXPECT_TRUE(built[1].destroyed);
}

// Something the loop could not survive (here a failing event delivery)
// answers as a task that did not complete, and the window still goes.
TEST(SpotifyImportTask, AnswersAFailedCaptureTaskAfterDestroyingTheWindow) {
  for (const int failing_event : {1, 2}) {
    SCOPED_TRACE(failing_event);
    CaptureHost test;
    fs::create_directories(test.data);
    test.windows.add_transcript({{kFirstTwo, kThird, kDone}});
    int emitted = 0;
    const platform::SteadyClock clock;
    const SpotifyImportServices services{&test.windows, test.data,
                                         [&](std::string_view, std::string) {
                                           if (++emitted == failing_event) {
                                             throw std::runtime_error("event queue is gone");
                                           }
                                         },
                                         clock};
    const auto answer = load_spotify_track_list(services, kLink);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "SPOTIFY_SCROLL_TASK: event queue is gone");
    ASSERT_EQ(test.windows.windows().size(), 1u);
    EXPECT_TRUE(test.windows.windows()[0].destroyed);
  }
}

}  // namespace
}  // namespace vaskel::spotify

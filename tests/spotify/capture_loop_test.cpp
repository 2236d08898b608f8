/*
 * Runs the capture loop against a scripted window and a clock that moves only when told, so a run
 * of three minutes takes no real time. A test lists steps, run() plays them through
 * run_spotify_capture and gathers the result, the progress payloads and the fake time used, and
 * check() compares the first two with the expected ones. The window and the loop share one clock:
 * the window's silences are what bring the deadline nearer. Further tests use a real channel, and
 * call the white space and progress helpers directly.
 */
#include "spotify/capture_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/json.hpp"
#include "spotify/capture_message.hpp"
#include "spotify/whitespace.hpp"

namespace vaskel::spotify {
namespace {

using std::chrono::seconds;
using Duration = std::chrono::steady_clock::duration;

// Time stands still until advance() is called. It starts at the epoch, so elapsed() is simply the
// sum of all advances since construction.
class FakeClock final : public platform::MonotonicClock {
 public:
  TimePoint now() const override { return now_; }
  void advance(Duration by) { now_ += by; }
  Duration elapsed() const { return now_ - TimePoint{}; }

 private:
  TimePoint now_{};
};

// What the capture window does, one step after the other: send a message,
// stay silent for a while, or go away (which closes the channel).
struct Silence {
  Duration length;
};
// Stays at the front of the script once reached, so the source remains closed for later calls too.
struct Close {};
using Step = std::variant<std::string, Silence, Close>;

// Plays the steps against the fake clock: a silence longer than the wait
// uses up the wait, and after the last step the window stays silent.
class ScriptedWindow final : public CaptureMessageSource {
 public:
  ScriptedWindow(FakeClock& clock, std::vector<Step> steps)
      : clock_(clock), steps_(steps.begin(), steps.end()) {}

  // Silences are worked off until a message, a close or the limit comes up. With a limit of 180 s
  // and the steps silence 100 s, message, the clock moves 100 s, 80 s of the limit are left and
  // the message is returned. A message at the front is returned whatever the limit, even zero,
  // without moving the clock.
  std::optional<std::string> receive(Duration limit) override {
    while (!steps_.empty()) {
      Step& step = steps_.front();
      // Returns before the limit is used up and leaves the clock alone, which is how a closed
      // channel differs from a wait that ran out.
      if (std::holds_alternative<Close>(step)) return std::nullopt;
      if (auto* silence = std::get_if<Silence>(&step)) {
        // A silence exactly as long as the limit also ends the wait. The remainder is kept for the
        // next call: 2 s of silence against a limit of 1 s moves the clock by 1 s and leaves 1 s.
        if (silence->length >= limit) {
          silence->length -= limit;
          clock_.advance(limit);
          return std::nullopt;
        }
        clock_.advance(silence->length);
        limit -= silence->length;
        steps_.pop_front();
        continue;
      }
      // The text is moved out first, because pop_front() destroys the step that holds it.
      std::string message = std::move(std::get<std::string>(step));
      steps_.pop_front();
      return message;
    }
    // Without this advance a loop waiting on a finished script would never see its deadline come.
    clock_.advance(limit);
    return std::nullopt;
  }

 private:
  FakeClock& clock_;
  std::deque<Step> steps_;
};

struct Track {
  std::uint64_t position;
  std::string artist;
  std::string title;
};

// Builds the JSON text of one window message. An absent name or count leaves its key out
// altogether, which lets a case show that an earlier value is kept. The kind is not checked, so
// cases can pass unknown ones.
std::string message(std::string_view kind, std::optional<std::string> name = {},
                    std::optional<std::uint64_t> expected = {}, const std::vector<Track>& tracks = {}) {
  OrderedJson json{{"kind", kind}};
  if (name) json["playlistName"] = *name;
  if (expected) json["expectedCount"] = *expected;
  // No tracks means no key at all, not an empty array.
  if (!tracks.empty()) {
    json["tracks"] = OrderedJson::array();
    for (const Track& track : tracks) {
      json["tracks"].push_back({{"position", track.position}, {"artist", track.artist}, {"title", track.title}});
    }
  }
  json["sequence"] = 1;
  return compact_json(json);
}

// Both ends are included: numbered_tracks(1, 250) gives 250 tracks, and a first above last gives
// none.
std::vector<Track> numbered_tracks(std::uint64_t first, std::uint64_t last) {
  std::vector<Track> tracks;
  for (std::uint64_t p = first; p <= last; ++p) {
    tracks.push_back({p, "Artist " + std::to_string(p), "Title " + std::to_string(p)});
  }
  return tracks;
}

// Made from numbered_tracks(), so the expected pairs carry the same texts as the tracks that were
// sent.
std::vector<ArtistAndTitle> numbered_pairs(std::uint64_t first, std::uint64_t last) {
  std::vector<ArtistAndTitle> pairs;
  for (const Track& track : numbered_tracks(first, last)) pairs.push_back({track.artist, track.title});
  return pairs;
}

// Payloads are compared as text, so the keys must be in the order in which the loop writes them.
// An expected count of 0 stands for one not known yet.
std::string progress(std::uint64_t loaded, std::uint64_t expected, std::string_view name) {
  return compact_json(OrderedJson{{"loaded", loaded}, {"expected", expected}, {"playlistName", name}});
}

struct Outcome {
  Result<CapturedPlaylist> result;
  std::vector<std::string> events;  // the progress payloads, in order
  // Fake time from the start of the run to its end, not time on the wall.
  Duration elapsed;
};

// `on_event` runs after each event is recorded, with the fake clock.
Outcome run(std::vector<Step> steps, const std::function<void(FakeClock&)>& on_event = {}) {
  // Declared before the run because the window keeps a reference to it; the loop and on_event work
  // on this same clock.
  FakeClock clock;
  std::vector<std::string> events;
  Result<CapturedPlaylist> result = run_spotify_capture(CaptureRun{
      .messages = std::make_unique<ScriptedWindow>(clock, std::move(steps)),
      .emit =
          [&](std::string_view event, std::string payload) {
            // A wrong event name fails the test but does not stop the run, so the payloads are
            // still gathered.
            EXPECT_EQ(event, "vaskel://spotify-progress");
            events.push_back(std::move(payload));
            // Runs inside the loop's own emit call, so a test can let time pass between two
            // messages without a silence in the script.
            if (on_event) on_event(clock);
          },
      .clock = clock});
  return Outcome{std::move(result), std::move(events), clock.elapsed()};
}

struct LoopCase {
  std::string name;
  std::vector<Step> steps;
  // The type held decides whether check() wants success or failure, so an empty string here is an
  // expected empty error text, not a missing expectation.
  std::variant<CapturedPlaylist, std::string> result;  // the playlist, or the error text
  std::vector<std::string> events;
};

// The ASSERT macros return from this function only, so after a failed one the events of that case
// are not compared, but the caller goes on with its next case.
void check(const LoopCase& c, const Outcome& outcome) {
  if (const auto* playlist = std::get_if<CapturedPlaylist>(&c.result)) {
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().message;
    EXPECT_EQ(*outcome.result, *playlist);
  } else {
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().message, std::get<std::string>(c.result));
  }
  // Compared for failed runs as well, since progress is reported up to the message that ends the
  // run.
  EXPECT_EQ(outcome.events, c.events);
}

TEST(CaptureLoop, EndsAsTheMessagesSayWithOneEventPerMessageRead) {
  // The name reported while no usable one has arrived.
  const std::string none = "Spotify playlist";
  // Events count every stored position, while the final check counts only those up to the expected
  // count. Positions 1, 2 and 4 with an expected 3 therefore report loaded 3 but fail with
  // loaded=2. With a count of 1200, capped to 500, tracks 1 to 250 and then 251 to 501 give 250
  // and 500, as position 501 is dropped. An unreadable message adds no event, whereas one of
  // unknown kind is applied and reported before it ends the run.
  const LoopCase cases[] = {
      {"complete in position order, whatever the order of arrival",
       {message("batch", "Mix", 3, {{2, "B", "Two"}, {1, "A", "One"}}), message("batch", "Mix", 3, {{3, "C", "Three"}}),
        message("done", "Mix", 3)},
       CapturedPlaylist{"Mix", {{"A", "One"}, {"B", "Two"}, {"C", "Three"}}},
       {progress(2, 3, "Mix"), progress(3, 3, "Mix"), progress(3, 3, "Mix")}},
      {"done without an expected count", {message("batch", "Mix", {}, {{1, "A", "One"}}), message("done", "Mix")},
       "SPOTIFY_SCROLL_COUNT_MISSING", {progress(1, 0, "Mix"), progress(1, 0, "Mix")}},
      {"incomplete counts the positions up to the expected count only",
       {message("batch", {}, 3, {{1, "A", "1"}, {2, "B", "2"}, {4, "D", "4"}}), message("done", {}, 3)},
       "SPOTIFY_SCROLL_INCOMPLETE: loaded=2 expected=3", {progress(3, 3, none), progress(3, 3, none)}},
      {"positions above the expected count are dropped",
       {message("batch", {}, 2, {{1, "A", "1"}, {2, "B", "2"}, {3, "C", "3"}}), message("done", {}, 2)},
       CapturedPlaylist{none, {{"A", "1"}, {"B", "2"}}}, {progress(3, 2, none), progress(3, 2, none)}},
      {"a count above 500 is capped",
       {message("batch", {}, 1200, numbered_tracks(1, 250)), message("batch", {}, 1200, numbered_tracks(251, 501)),
        message("done", {}, 1200)},
       CapturedPlaylist{none, numbered_pairs(1, 500)},
       {progress(250, 500, none), progress(500, 500, none), progress(500, 500, none)}},
      {"a zero count keeps the earlier one", {message("batch", {}, 120), message("batch", {}, 0)},
       "SPOTIFY_SCROLL_TIMEOUT: loaded=0 expected=120", {progress(0, 120, none), progress(0, 120, none)}},
      {"a later count replaces the earlier one", {message("batch", {}, 120), message("batch", {}, 2)},
       "SPOTIFY_SCROLL_TIMEOUT: loaded=0 expected=2", {progress(0, 120, none), progress(0, 2, none)}},
      {"the same position twice keeps the later pair",
       {message("batch", {}, 1, {{1, "Old", "Row"}}), message("batch", {}, 1, {{1, "New", "Row"}}), message("done")},
       CapturedPlaylist{none, {{"New", "Row"}}}, {progress(1, 1, none), progress(1, 1, none), progress(1, 1, none)}},
      {"tracks on done are stored before it ends",
       {message("done", "Mix", 2, {{1, "A", "1"}, {2, "B", "2"}})}, CapturedPlaylist{"Mix", {{"A", "1"}, {"B", "2"}}},
       {progress(2, 2, "Mix")}},
      {"tracks on an error are stored and reported before it ends",
       {message("batch", {}, 5, {{1, "A", "1"}}),
        R"({"kind":"error","error":"SPOTIFY_SCROLL_SCRIPT: boom","tracks":[{"position":2,"artist":"B","title":"2"}]})"},
       "SPOTIFY_SCROLL_SCRIPT: boom", {progress(1, 5, none), progress(2, 5, none)}},
      {"the script's error passes unchanged", {R"({"kind":"error","error":"SPOTIFY_SCROLL_PAGE_NOT_READY","sequence":1})"},
       "SPOTIFY_SCROLL_PAGE_NOT_READY", {progress(0, 0, none)}},
      {"an empty error text", {R"({"kind":"error","error":""})"}, "", {progress(0, 0, none)}},
      {"an error without its text", {R"({"kind":"error"})"}, "SPOTIFY_SCROLL_SCRIPT", {progress(0, 0, none)}},
      {"kinds compare exactly", {message("batch", "Mix"), message("Done", "Mix", 1, {{1, "A", "1"}})},
       "SPOTIFY_SCROLL_MESSAGE: unknown message", {progress(0, 0, "Mix"), progress(1, 1, "Mix")}},
      {"a message that does not read ends it without an event",
       {message("batch", "Mix", 4, {{1, "A", "1"}}), R"({"playlistName":"Other","expectedCount":9})"},
       "SPOTIFY_SCROLL_MESSAGE: missing field `kind` at line 1, column 42", {progress(1, 4, "Mix")}},
      {"an empty message does not read", {std::string()},
       "SPOTIFY_SCROLL_MESSAGE: parse error at line 1, column 1: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal",
       {}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Playing a script uses it up, so run() takes the steps by value and works on a copy of the
    // case's own.
    check(c, run(c.steps));
  }
}

TEST(CaptureLoop, KeepsOnlyTracksAndNamesWithinTheLimits) {
  const std::string none = "Spotify playlist";
  // One text at the limit and one just above it; the cases try the longer one both as artist and
  // as title.
  const std::string a1000(1000, 'a'), a1001(1001, 'a');
  std::string wide_title;  // 300 characters in 600 bytes
  for (int i = 0; i < 300; ++i) wide_title += "\xC4\x8D";
  // Names have a limit of their own, 500 characters, and a name above it is ignored, not cut.
  const std::string name500(500, 'n'), name501(501, 'n');
  // The event counts show which tracks were stored, whatever the expected count. In the case of
  // 1000 characters the count is 2 and three tracks are sent, yet the event says 1: the second
  // falls to its artist, the third to its title. A dropped track is no error in itself; the run
  // fails only when done finds a position missing. A bare done keeps the count and the name that
  // came before.
  const LoopCase cases[] = {
      {"positions 0 and 501 are dropped",
       {message("batch", {}, 2, {{0, "Z", "0"}, {1, "A", "1"}, {501, "Y", "501"}, {2, "B", "2"}}), message("done")},
       CapturedPlaylist{none, {{"A", "1"}, {"B", "2"}}}, {progress(2, 2, none), progress(2, 2, none)}},
      {"1000 characters are kept, 1001 drop the track",
       {message("batch", {}, 2, {{1, a1000, "1"}, {2, a1001, "2"}, {3, "C", a1001}}), message("done")},
       "SPOTIFY_SCROLL_INCOMPLETE: loaded=1 expected=2", {progress(1, 2, none), progress(1, 2, none)}},
      {"length counts characters, not bytes",
       {message("batch", {}, 1, {{1, "A", wide_title}}), message("done")},
       CapturedPlaylist{none, {{"A", wide_title}}}, {progress(1, 1, none), progress(1, 1, none)}},
      {"white space is collapsed; white space only drops the track",
       {message("batch", {}, 2, {{1, " A \xC2\xA0" "B ", "\tOne\r\nLine "}, {2, " \xE3\x80\x80 ", "Two"}, {3, "C", "\xC2\xA0"}}),
        message("done")},
       "SPOTIFY_SCROLL_INCOMPLETE: loaded=1 expected=2", {progress(1, 2, none), progress(1, 2, none)}},
      {"white space is collapsed in stored pairs",
       {message("done", {}, 1, {{1, " A \xC2\xA0" "B ", "\tOne\r\nLine "}})},
       CapturedPlaylist{none, {{"A B", "One Line"}}}, {progress(1, 1, none)}},
      {"names are normalised; unusable names keep the one before",
       {message("batch", "  My \t List\xE2\x80\xA8 "), message("batch", "   "), message("batch", name501),
        message("batch", ""), message("done", {}, 1, {{1, "A", "1"}})},
       CapturedPlaylist{"My List", {{"A", "1"}}},
       {progress(0, 0, "My List"), progress(0, 0, "My List"), progress(0, 0, "My List"), progress(0, 0, "My List"),
        progress(1, 1, "My List")}},
      {"a name of 500 characters is taken", {message("done", name500, 1, {{1, "A", "1"}})},
       CapturedPlaylist{name500, {{"A", "1"}}}, {progress(1, 1, name500)}},
      {"without a usable name every event and the result say Spotify playlist",
       {message("batch", " ", 1), message("done", name501, 1, {{1, "A", "1"}})},
       CapturedPlaylist{none, {{"A", "1"}}}, {progress(0, 1, none), progress(1, 1, none)}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    check(c, run(c.steps));
  }
}

TEST(CaptureLoop, EndsWithTheTimeoutTextWhenTheDeadlinePassesOrTheChannelCloses) {
  {
    SCOPED_TRACE("no message at all");
    // With an empty script the window uses up whatever limit it is given, so the run lasts exactly
    // its 180 s.
    const Outcome outcome = run({});
    EXPECT_EQ(outcome.result.error().message, "SPOTIFY_SCROLL_TIMEOUT: loaded=0 expected=0");
    EXPECT_TRUE(outcome.events.empty());
    EXPECT_EQ(outcome.elapsed, seconds(180));
  }
  {
    SCOPED_TRACE("messages spread over the run, then silence");
    // The messages arrive at 100 s and 179 s. Of the next silence only 1 s fits before the
    // deadline at 180 s, so the done message due at 181 s is not read. The deadline counts from
    // the start of the run; a message does not extend it.
    const Outcome outcome = run({Silence{seconds(100)}, message("batch", "Mix", 3, {{1, "A", "1"}}),
                                 Silence{seconds(79)}, message("batch", "Mix", 3, {{2, "B", "2"}}),
                                 Silence{seconds(2)}, message("done", "Mix", 3)});
    EXPECT_EQ(outcome.result.error().message, "SPOTIFY_SCROLL_TIMEOUT: loaded=2 expected=3");
    EXPECT_EQ(outcome.events, (std::vector{progress(1, 3, "Mix"), progress(2, 3, "Mix")}));
    EXPECT_EQ(outcome.elapsed, seconds(180));
  }
  {
    SCOPED_TRACE("a message just before the deadline is read");
    // One second before the deadline is still in time, and done with its track completes the run.
    const Outcome outcome = run({Silence{seconds(179)}, message("done", "Mix", 1, {{1, "A", "1"}})});
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().message;
    EXPECT_EQ(outcome.result->tracks.size(), 1u);
  }
  {
    SCOPED_TRACE("a message already waiting when the deadline has passed is not read");
    // The first event pushes the clock to 181 s while done is next in the script. The window would
    // hand it over whatever the limit, so the loop has to look at the clock itself before it takes
    // another message.
    const Outcome outcome = run({message("batch", "Mix", 2, {{1, "A", "1"}}), message("done", "Mix", 2, {{2, "B", "2"}})},
                                [](FakeClock& clock) { clock.advance(seconds(181)); });
    EXPECT_EQ(outcome.result.error().message, "SPOTIFY_SCROLL_TIMEOUT: loaded=1 expected=2");
    EXPECT_EQ(outcome.events, (std::vector{progress(1, 2, "Mix")}));
  }
  {
    SCOPED_TRACE("a closed channel ends the run at once, after the messages sent before");
    // Closing gives the timeout text too, with the 3 tracks stored so far out of 5.
    const Outcome outcome = run({message("batch", "Mix", 5, {{1, "A", "1"}, {2, "B", "2"}}), Silence{seconds(3)},
                                 message("batch", "Mix", 5, {{3, "C", "3"}}), Close{}});
    EXPECT_EQ(outcome.result.error().message, "SPOTIFY_SCROLL_TIMEOUT: loaded=3 expected=5");
    EXPECT_EQ(outcome.events, (std::vector{progress(2, 5, "Mix"), progress(3, 5, "Mix")}));
    // Only the scripted silence has passed: the loop did not wait on towards 180 s once the
    // channel was closed.
    EXPECT_EQ(outcome.elapsed, seconds(3));
  }
}

TEST(CaptureLoop, ReleasesTheReceivingEndOfARealChannelWhenItEnds) {
  CaptureChannel channel = make_capture_channel();
  // Both messages are queued before the run starts, so one thread is enough and the real clock
  // costs no waiting.
  ASSERT_TRUE(channel.sender.send(message("batch", "Mix", 1, {{1, "A", "1"}})));
  ASSERT_TRUE(channel.sender.send(message("done", "Mix", 1)));
  const platform::SteadyClock clock;
  std::vector<std::string> events;
  const Result<CapturedPlaylist> result = run_spotify_capture(
      CaptureRun{.messages = std::make_unique<CaptureReceiver>(std::move(channel.receiver)),
                 .emit = [&](std::string_view, std::string payload) { events.push_back(std::move(payload)); },
                 .clock = clock});
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(*result, (CapturedPlaylist{"Mix", {{"A", "1"}}}));
  EXPECT_EQ(events.size(), 2u);
  // The receiver was moved into the run's argument and is gone once the call is over. A window
  // still open then learns from the failed send that nobody listens, even though the result lives
  // on.
  EXPECT_FALSE(channel.sender.send("late"));
}

// Runs at either end vanish and a text of white space alone becomes empty, which is what makes the
// loop drop such tracks and names.
TEST(NormalizeWhitespace, JoinsThePiecesBetweenWhiteSpaceRunsWithOneSpace) {
  struct Case {
    std::string text, normalized;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\xA0B" would be read as one escape, while "\xA0" "B" is the byte and then a letter. The
  // multi-byte cases show that white space is recognised by code point, not by ASCII byte.
  const Case cases[] = {
      {" A \xC2\xA0" "B ", "A B"},
      {"\tOne\r\n\r\nLine\xE2\x80\xA8", "One Line"},
      {"\xE3\x80\x80\xE2\x80\x8A\xC2\x85", ""},
      {"", ""},
      {"Ťava", "Ťava"},
      {"a\xE2\x80\x8B" "b", "a\xE2\x80\x8B" "b"},  // a zero width space is no White_Space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(normalize_whitespace(c.text), c.normalized);
  }
}

// Calls the helper directly to pin the exact payload text: the key order, no spaces, quotes
// escaped and letters outside ASCII left as they are.
TEST(SpotifyProgress, EmitsTheEventWithZeroForAnUnknownCount) {
  std::vector<std::pair<std::string, std::string>> emitted;
  const EventEmitter emit = [&](std::string_view event, std::string payload) {
    emitted.emplace_back(std::string(event), std::move(payload));
  };
  // An unknown count is written as the number 0, not as null or a missing key.
  emit_spotify_progress(emit, 0, std::nullopt, kFallbackPlaylistName);
  emit_spotify_progress(emit, 7, 12, "Čierna \"mix\"");
  EXPECT_EQ(emitted, (std::vector<std::pair<std::string, std::string>>{
                         {"vaskel://spotify-progress", R"({"loaded":0,"expected":0,"playlistName":"Spotify playlist"})"},
                         {"vaskel://spotify-progress", R"({"loaded":7,"expected":12,"playlistName":"Čierna \"mix\""})"}}));
}

}  // namespace
}  // namespace vaskel::spotify

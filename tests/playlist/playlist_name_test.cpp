/*
 * Runs a table of requested names through validate_playlist_name and compares either the cleaned
 * name or the exact refusal. Together the rows fix the order of the rules: trim first, then
 * measure the length, then look for forbidden characters.
 */
#include "playlist/playlist_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::playlist {
namespace {

// Spelled out in full, so a change to the validator's wording fails these rows.
constexpr const char* kEmpty = "Enter a playlist name.";
constexpr const char* kTooLong = "The playlist name must be 200 characters or fewer.";
constexpr const char* kForbidden = "The playlist name cannot contain slashes or control characters.";

// Counts copies, not bytes: 200 copies of the euro sign are 600 bytes in UTF-8, yet must pass as
// 200 characters.
std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PlaylistName, TrimsWhiteSpaceAndRefusesWhatCannotBeAName) {
  // Two rows show the order of the rules. Two spaces, 200 letters and two spaces make 204
  // characters, accepted because trimming comes first; 299 letters and a slash make 300, refused
  // for length although the slash is forbidden too.
  const struct {
    const char* name;
    std::string requested;
    std::string validated;  // empty: refused
    // Empty for an accepted name; the loop chooses its branch by this field, not by the validated
    // one.
    std::string message;
  } cases[] = {
      {"spaces around", "  Warm Up  ", "Warm Up", ""},
      {"inner spaces stay, case stays", "warm  UP", "warm  UP", ""},
      {"only white space", " \t\r\n ", "", kEmpty},
      {"empty", "", "", kEmpty},
      {"tab and line break at the ends", "\tWarm Up\n", "Warm Up", ""},
      {"tab inside", "Warm\tUp", "", kForbidden},
      {"line break inside", "Warm\nUp", "", kForbidden},
      {"NEL at the ends", "\u0085Warm Up\u0085", "Warm Up", ""},
      {"NEL inside", "Warm\u0085Up", "", kForbidden},
      {"other C1 controls inside", "Warm\u0080Up\u009F", "", kForbidden},
      {"DEL inside", "Warm\x7FUp", "", kForbidden},
      {"no-break space inside", "Warm\u00A0Up", "Warm\u00A0Up", ""},
      {"ideographic space and line separator at the ends", "\u3000Warm Up\u2028", "Warm Up", ""},
      {"slash", "AC/DC Hits", "", kForbidden},
      {"backslash", "AC\\DC Hits", "", kForbidden},
      {"colon, quotes and asterisk", "Set: \"Best\" *", "Set: \"Best\" *", ""},
      {"200 characters of three bytes", repeated("\u20AC", 200), repeated("\u20AC", 200), ""},
      {"201 characters", repeated("a", 201), "", kTooLong},
      {"200 characters after trimming", "  " + repeated("a", 200) + "  ", repeated("a", 200), ""},
      {"too long and a slash: length first", repeated("a", 299) + "/", "", kTooLong},
      {"a character beyond the basic plane counts once", repeated("\U0001F3B5", 200),
       repeated("\U0001F3B5", 200), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> validated = validate_playlist_name(c.requested);
    if (c.message.empty()) {
      // Must stop the test here on a refusal, since the next line reads the value. A failed ASSERT
      // also leaves the rows after it unchecked.
      ASSERT_TRUE(validated.ok()) << validated.error().message;
      EXPECT_EQ(*validated, c.validated);
    } else {
      ASSERT_FALSE(validated.ok());
      EXPECT_EQ(validated.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace vaskel::playlist

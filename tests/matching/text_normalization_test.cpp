#include "matching/text_normalization.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::matching {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(NormalizeText, KeepsLettersAndDigitsLowerCasedBetweenSingleSpaces) {
  const TextCase cases[] = {
      {" Rock/Pop ", "rock pop"},
      {"Café Noir", "cafe noir"},
      {"\uFF21\uFF22\uFF23 \uFF11\uFF12", "abc 12"},  // full-width letters and digits
      {"?!... -- //", ""},
      {"", ""},
      {"  A   B\t\tC  ", "a b c"},
      {"Ünïcode", "unicode"},
      {"ŁÓDŹ", "łodz"},              // Ł has no decomposition, Ó and Ź do
      {"İstanbul", "istanbul"},      // U+0130 decomposes to I and a mark
      {"ΣΟΦΟΣ", "σοφοσ"},            // no final-sigma context
      {"Straße", "straße"},
      {"ﬁne", "fine"},              // the ligature decomposes under NFKD
      {"x²", "x2"},                  // superscript two is a digit after NFKD
      {"Ⅻ", "xii"},                  // roman numeral: compatibility letters
      {"½", "1 2"},                  // fraction slash is no letter
      {"日本語 テスト", "日本語 テスト"},
      {"Beyoncé feat. JAY-Z", "beyonce feat jay z"},
      {"a\u00A0b\u3000c", "a b c"},
      {"\u0301abc", "abc"},          // a leading combining mark is dropped
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(normalize_text(c.input), c.expected);
  }
}

// Marks of alternating combining classes (230 above, 220 below): the whole
// run is one reordering unit, the costliest input for canonical ordering.
// Two million of them take well under a second in linear time and hours in
// quadratic time, which the test program's timeout stops.
std::string with_marks(std::string_view before, std::size_t marks, std::string_view after) {
  std::string text(before);
  for (std::size_t i = 0; i < marks; ++i) text += i % 2 == 0 ? "\u0301" : "\u0316";
  return text += after;
}

TEST(NormalizeText, DropsALongRunOfMarksOfAlternatingClasses) {
  constexpr std::size_t kMarks = 2000000;
  const std::string title = with_marks("S", kMarks, "ong (Radio Edit)");
  EXPECT_EQ(normalize_text(title), "song radio edit");
  EXPECT_EQ(title_core(title), "song");
  EXPECT_TRUE(has_version_word(title));
  EXPECT_EQ(normalize_artist(with_marks("feat. A", kMarks, "rtist")), "artist");
  EXPECT_EQ(normalize_text(with_marks("", kMarks, "")), "");
}

TEST(NormalizeArtist, DropsFeaturingWordsOnly) {
  const TextCase cases[] = {
      {"Artist feat. Other", "artist other"},
      {"Feat.", ""},
      {"A ft B featuring C", "a b c"},
      {"Featuring", ""},
      {"Feats", "feats"},
      {"Daft Punk", "daft punk"},
      {"FT.", ""},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(normalize_artist(c.input), c.expected);
  }
}

TEST(HasVersionWord, CountsWholeWordsOfTheNormalForm) {
  const struct {
    std::string input;
    bool expected;
  } cases[] = {
      {"Remixes", false}, {"Radio-Edit", true}, {"(Extended Mix)", true}, {"REMASTERED", true},
      {"Megaremix", false}, {"feat. X", true},  {"Soundtrack", true},     {"Chapter 2", false},
      {"", false},         {"Édit", true},     {"live", true},           {"lively", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(has_version_word(c.input), c.expected);
  }
}

TEST(SplitArtistTitle, TakesTheFirstSeparatorKindThatOccurs) {
  const struct {
    std::string input;
    ArtistTitle expected;
  } cases[] = {
      {"A - B - C", {"A", "B - C"}},
      {"A \u2013 B - C", {"A \u2013 B", "C"}},
      {"A \u2014 B \u2013 C", {"A \u2014 B", "C"}},
      {"A \u2014 B", {"A", "B"}},
      {"A-B", {std::nullopt, "A-B"}},
      {" - B", {std::nullopt, "B"}},
      {"A - ", {"A", ""}},
      {"A -", {std::nullopt, "A -"}},
      {"  Artist  -   Title  ", {"Artist", "Title"}},
      {"Title only", {std::nullopt, "Title only"}},
      {"", {std::nullopt, ""}},
      {"A\u00A0-\u00A0B", {std::nullopt, "A\u00A0-\u00A0B"}},  // only ASCII spaces separate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(split_artist_title(c.input), c.expected);
  }
}

TEST(TitleCore, DropsVersionDecoration) {
  const TextCase cases[] = {
      {"Song - Radio Edit", "song"},
      {"Song - Chapter 2", "song chapter 2"},
      {"Song (Extended Mix) [2019 Remaster]", "song"},
      {"Song (with Someone)", "song"},
      {"Song (Chapter 2)", "song chapter 2"},
      {"Song (feat", "song feat"},
      {"Song Original Mix 2", "song"},
      {"Radio Edit", ""},
      {"Extended Club Mix", "extended"},
      {"Megaremix", "mega"},
      // Only the last occurrence of a separator is tried, and only one suffix goes.
      {"Song - Remix - Radio Edit", "song"},
      {"Song - Radio Edit - Chapter 2", "song radio edit chapter 2"},
      {"Song \u2013 Club Mix", "song"},
      // Groups do not nest; an inner opener is an ordinary character.
      {"Song (Live [at Home)]", "song"},
      {"Song {Withering}", "song withering"},
      {"Song {With}", "song"},
      {"Song (Version 2) 1999", "song 1999"},
      {"Track 01", "track 01"},
      {"2", "2"},
      {"Remix 12", ""},
      {"Dub Remix 3", "dub"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(title_core(c.input), c.expected);
    EXPECT_EQ(title_core(c.input, normalize_text(c.input)), c.expected);
  }
}

}  // namespace
}  // namespace vaskel::matching

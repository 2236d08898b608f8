// The catalog's table of resolved files: every pair found again after the
// table has grown many times, the first file of a path text kept, and
// equality meaning the same pairs in any order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "library/resolved_files.hpp"

namespace vaskel::library {
namespace {

std::string text_of(int i) { return "../Music/track " + std::to_string(i) + ".mp3"; }
std::string file_of(int i) { return "/media/usb/Music/track " + std::to_string(i) + ".mp3"; }

TEST(ResolvedFiles, FindsEveryPairAfterGrowingAndNothingElse) {
  constexpr int kPairs = 5000;
  ResolvedFiles files;
  for (int i = 0; i < kPairs; ++i) files.emplace(text_of(i), file_of(i));
  ASSERT_EQ(files.size(), static_cast<std::size_t>(kPairs));
  for (int i = 0; i < kPairs; ++i) {
    const auto file = files.find(text_of(i));
    ASSERT_TRUE(file.has_value()) << text_of(i);
    EXPECT_EQ(*file, file_of(i));
  }
  for (const std::string& absent : {text_of(kPairs), std::string(), std::string("../Music/track 1.MP3")}) {
    EXPECT_FALSE(files.find(absent).has_value()) << absent;
  }
  EXPECT_FALSE(ResolvedFiles().find("a").has_value());
}

TEST(ResolvedFiles, KeepsTheFirstFileOfAPathTextAndAnEmptyText) {
  ResolvedFiles files;
  files.emplace("a.mp3", "/m/a.mp3");
  files.emplace("a.mp3", "/m/other.mp3");
  files.emplace("", "/m/empty.mp3");
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.find("a.mp3"), "/m/a.mp3");
  EXPECT_EQ(files.find(""), "/m/empty.mp3");
}

TEST(ResolvedFiles, AreEqualWithTheSamePairsInAnyOrder) {
  const ResolvedFiles forward = {{"a", "/m/a"}, {"b", "/m/b"}};
  EXPECT_EQ(forward, (ResolvedFiles{{"b", "/m/b"}, {"a", "/m/a"}}));
  EXPECT_NE(forward, (ResolvedFiles{{"a", "/m/a"}, {"b", "/m/c"}}));
  EXPECT_NE(forward, (ResolvedFiles{{"a", "/m/a"}}));
  EXPECT_NE(forward, (ResolvedFiles{{"a", "/m/a"}, {"c", "/m/b"}}));
}

// A catalog hands over every path text it met, numbered, with the file of
// those that named one.
TEST(ResolvedFiles, TakeOverNumberedTextsAndKeepOnlyThoseWithAFile) {
  TextNumbers texts;
  NumberedFiles files;
  for (int i = 0; i < 300; ++i) {
    texts.add(text_of(i));
    files.add(i % 3 == 0 ? std::string() : file_of(i));
  }
  const ResolvedFiles taken(std::move(texts), std::move(files));
  ResolvedFiles expected;
  for (int i = 0; i < 300; ++i) {
    if (i % 3 != 0) expected.emplace(text_of(i), file_of(i));
    EXPECT_EQ(taken.find(text_of(i)), i % 3 == 0 ? std::nullopt : std::optional<std::string_view>(file_of(i)));
  }
  EXPECT_EQ(taken.size(), 200u);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(expected, taken);
}

}  // namespace
}  // namespace vaskel::library

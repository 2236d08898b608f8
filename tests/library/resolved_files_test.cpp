// The catalog's table of resolved files: every pair found again after the
// table has grown many times, the first file of a path text kept, and
// equality meaning the same pairs in any order.
#include <gtest/gtest.h>

#include <memory>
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
// those that named one, found a chunk at a time: files named after their
// text's last part or otherwise (a link, a file URL, a '\\' read as '/'),
// in folders met in any chunk.
TEST(ResolvedFiles, TakeOverNumberedTextsAndKeepOnlyThoseWithAFile) {
  auto texts = std::make_shared<TextNumbers>();
  NumberedFiles files, chunk;
  const auto file_for = [](int i) {
    switch (i % 5) {
      case 1: return "/media/usb/Other " + std::to_string(i % 7) + "/track " + std::to_string(i) + ".mp3";
      case 2: return "/media/usb/Music/target " + std::to_string(i) + ".mp3";
      default: return file_of(i);
    }
  };
  const auto text_for = [](int i) {
    if (i % 5 == 3) return "file:///media/usb/Music/track%20" + std::to_string(i) + ".mp3";
    if (i % 5 == 4) return "..\\Music\\track " + std::to_string(i) + ".mp3";
    return text_of(i);
  };
  for (int i = 0; i < 300; ++i) {
    texts->add(text_for(i));
    chunk.add(text_for(i), i % 3 == 0 ? std::string() : file_for(i));
    if (i % 17 == 16) {
      files.append(chunk);
      chunk.clear();
    }
  }
  files.append(chunk);
  const ResolvedFiles taken(texts, std::move(files));
  ResolvedFiles expected;
  for (int i = 0; i < 300; ++i) {
    if (i % 3 != 0) expected.emplace(text_for(i), file_for(i));
    EXPECT_EQ(taken.find(text_for(i)), i % 3 == 0 ? std::nullopt : std::optional<std::string>(file_for(i)));
  }
  EXPECT_EQ(taken.size(), 200u);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(expected, taken);
}

}  // namespace
}  // namespace vaskel::library

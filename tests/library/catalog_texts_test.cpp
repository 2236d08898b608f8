#include "library/catalog_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library/text_numbers.hpp"

namespace vaskel::library {
namespace {

// Distinct texts of every size: short, past the end of a block and larger
// than one.
std::vector<std::string> texts_of_every_size() {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::size_t size = i % 997 == 0 ? (i % 3 + 1) * 40000 : i % 61;
    texts.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
  }
  return texts;
}

// Each kept text still itself after many more were kept.
TEST(CatalogTexts, KeptTextsStayWhereTheyWereAsMoreAreKept) {
  CatalogTexts texts;
  const std::vector<std::string> originals = texts_of_every_size();
  std::vector<std::string_view> kept;
  for (const std::string& original : originals) kept.push_back(texts.keep(original));
  for (std::size_t i = 0; i < originals.size(); ++i) {
    ASSERT_EQ(kept[i], originals[i]) << i;
    EXPECT_NE(kept[i].data(), originals[i].data());
  }
  EXPECT_TRUE(texts.keep("").empty());
}

TEST(CatalogTexts, SharedTextsHaveOneCopyAndKeptOnesTheirOwn) {
  CatalogTexts texts;
  const std::string_view first = texts.share(std::string("Artist"));
  EXPECT_EQ(texts.share(std::string("Artist")).data(), first.data());
  EXPECT_NE(texts.share("Artist 2").data(), first.data());
  EXPECT_NE(texts.keep("Artist").data(), first.data());
  EXPECT_EQ(first, "Artist");
  EXPECT_TRUE(texts.share("").empty());
}

// Numbered texts: each found again by its text after the table has grown
// many times, and the view given of one still the text however many came
// after it, the table moved or not.
// The texts live as long as any owner, whichever goes last and on
// whichever thread: copies, moves and assignments on several threads, the
// first owner gone early. The sanitizers' builds tell a text freed too soon
// or never.
TEST(TextsOwner, TheTextsLiveUntilTheirLastOwnerGoesOnAnyThread) {
  std::vector<TextsOwner> owners(4);
  std::string_view kept;
  {
    const TextsOwner first = TextsOwner::made();
    kept = first->keep(std::string(100, 'x'));
    for (TextsOwner& owner : owners) owner = first;
  }
  TextsOwner last = owners.front();
  std::vector<std::thread> threads;
  for (TextsOwner& owner : owners) {
    threads.emplace_back([&owner, kept] {
      for (int i = 0; i < 1000; ++i) {
        TextsOwner copy = owner;
        TextsOwner moved = std::move(copy);
        EXPECT_EQ(kept, std::string(100, 'x'));
        owner = moved;
      }
      owner = TextsOwner();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(kept, std::string(100, 'x'));
  EXPECT_EQ(&*last, &*TextsOwner(last));
}

TEST(TextNumbers, ViewsStayValidAndNumbersAreFoundAsTheTextsGrow) {
  TextNumbers numbers;
  const std::vector<std::string> originals = texts_of_every_size();
  std::vector<std::string_view> views;
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const auto [number, added] = numbers.add(originals[i]);
    ASSERT_TRUE(added) << i;
    ASSERT_EQ(number, i);
    views.push_back(numbers.text(number));
  }
  const TextNumbers moved = std::move(numbers);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    ASSERT_EQ(views[i], originals[i]) << i;
    EXPECT_EQ(moved.text(static_cast<std::uint32_t>(i)).data(), views[i].data());
    EXPECT_EQ(moved.find(originals[i]), i);
  }
  EXPECT_FALSE(moved.find("absent").has_value());
}

TEST(TextNumbers, AnEmptyTextAndOneMetAgainKeepTheirNumbers) {
  TextNumbers numbers;
  EXPECT_EQ(numbers.add("a"), std::pair(0u, true));
  EXPECT_EQ(numbers.add(""), std::pair(1u, true));
  EXPECT_EQ(numbers.add(std::string("a")), std::pair(0u, false));
  EXPECT_EQ(numbers.text(1), "");
  EXPECT_EQ(numbers.size(), 2u);
}

}  // namespace
}  // namespace vaskel::library

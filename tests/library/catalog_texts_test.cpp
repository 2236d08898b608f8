#include "library/catalog_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaskel::library {
namespace {

// Texts of every size, past the end of a block and larger than one, each
// still itself after many more were kept.
TEST(CatalogTexts, KeptTextsStayWhereTheyWereAsMoreAreKept) {
  CatalogTexts texts;
  std::vector<std::string> originals;
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::size_t size = i % 997 == 0 ? (i % 3 + 1) * 40000 : i % 61;
    originals.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
    kept.push_back(texts.keep(originals.back()));
  }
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

}  // namespace
}  // namespace vaskel::library

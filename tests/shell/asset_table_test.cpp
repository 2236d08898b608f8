/*
 * Checks the asset table on three levels: lookup and hash sources on a small table made here, the
 * decompressor on whole and damaged streams, and finally the files embedded in the product. The
 * product test finds the script and stylesheet by the pattern of their names, then uses those
 * names to build the expected entry document. It also computes the script's hash afresh, so the
 * embedded hash source must match the embedded bytes.
 */
#include "shell/asset_table.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <regex>

#include "shell/brotli_for_tests.hpp"
#include "shell/product_assets.hpp"

namespace vaskel::shell {
namespace {

using testing::brotli_compress;

std::string sha256_base64(const std::string& bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  // The length goes in as the buffer's capacity and comes back as the digest's size, which the
  // encoding below relies on.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* text = g_base64_encode(digest, length);
  std::string result = text;
  // g_base64_encode returns memory the caller owns, so it is freed once copied into the string.
  g_free(text);
  return result;
}

TEST(EmbeddedAssetTable, DecompressesExactPathsAndListsHashSourcesPerPage) {
  const auto page = brotli_compress("<p>page</p>");
  const auto other = brotli_compress("");
  const EmbeddedAssetTable table({{"/index.html", page}, {"/empty.html", other}}, {"'sha256-a'"},
                                 {{"/index.html", {"'sha256-b'", "'sha256-c'"}}});
  EXPECT_EQ(table.get("/index.html"), "<p>page</p>");
  // An empty file is present with empty content, unlike the missing paths below, which give no
  // value. Those differ just by the leading slash or by case.
  EXPECT_EQ(table.get("/empty.html"), "");
  EXPECT_FALSE(table.get("index.html").has_value());
  EXPECT_FALSE(table.get("/INDEX.html").has_value());
  EXPECT_EQ(table.list().size(), 2u);
  EXPECT_EQ(table.hash_sources_for_page("/index.html"),
            (std::vector<std::string>{"'sha256-a'", "'sha256-b'", "'sha256-c'"}));
  // A page with no entry of its own still gets the sources shared by the table.
  EXPECT_EQ(table.hash_sources_for_page("/empty.html"), (std::vector<std::string>{"'sha256-a'"}));
}

TEST(BrotliDecompress, RefusesBytesThatAreNotOneWholeStream) {
  // A long run of one byte compresses to very little, so the decompressor must produce output many
  // times larger than its input.
  const std::string large(300000, 'x');
  const auto whole = brotli_compress(large);
  EXPECT_EQ(brotli_decompress(whole), large);
  // One byte short is refused as an unfinished stream; one byte too many, below, is refused even
  // though the stream before it is complete.
  const std::vector<unsigned char> cut(whole.begin(), whole.end() - 1);
  EXPECT_FALSE(brotli_decompress(cut).has_value());
  std::vector<unsigned char> extra = whole;
  extra.push_back(0);
  EXPECT_FALSE(brotli_decompress(extra).has_value());
  const std::vector<unsigned char> garbage = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(brotli_decompress(garbage).has_value());
}

// The page as the build embedded it: three files, the script's hash as its
// only hash source, and the entry document in its fixed shape.
TEST(ProductAssets, HoldTheThreeBuiltFilesWithTheScriptsHash) {
  const EmbeddedAssetTable table = product_assets();
  std::vector<std::string> paths;
  for (const EmbeddedAsset& asset : table.list()) paths.emplace_back(asset.path);
  ASSERT_EQ(paths.size(), 3u);
  std::string script, style;
  for (const std::string& path : paths) {
    // The middle part of the name varies, so a pattern is used; regex_match must cover the whole
    // path. With exactly three paths, finding a script, a stylesheet and "/index.html" leaves room
    // for no other file.
    if (std::regex_match(path, std::regex("/assets/index-[A-Za-z0-9_-]+\\.js"))) script = path;
    if (std::regex_match(path, std::regex("/assets/index-[A-Za-z0-9_-]+\\.css"))) style = path;
  }
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(style.empty());
  ASSERT_TRUE(table.contains("/index.html"));

  const auto script_bytes = table.get(script);
  ASSERT_TRUE(script_bytes.has_value());
  // The hash is taken over the decompressed script, as those are the bytes a browser hashes.
  const std::string hash_source = "'sha256-" + sha256_base64(*script_bytes) + "'";
  // That is 8 characters for the opening quote and "sha256-", 44 for 32 bytes in Base64, and 1 for
  // the closing quote.
  EXPECT_EQ(hash_source.size(), 53u);
  EXPECT_EQ(table.hash_sources_for_page("/index.html"), std::vector<std::string>{hash_source});

  EXPECT_EQ(table.get("/index.html"),
            "<!doctype html>\n"
            "<html lang=\"en\">\n"
            "  <head>\n"
            "    <meta charset=\"UTF-8\" />\n"
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\n"
            "    <meta name=\"theme-color\" content=\"#090b10\" />\n"
            "    <title>Vaskel</title>\n"
            "    <script type=\"module\" crossorigin src=\"" + script + "\"></script>\n"
            "    <link rel=\"stylesheet\" crossorigin href=\"" + style + "\">\n"
            "  </head>\n"
            "  <body>\n"
            "    <div id=\"root\"></div>\n"
            "  </body>\n"
            "</html>\n");
  // Compressed in the program, decompressed per request.
  for (const EmbeddedAsset& asset : table.list()) {
    SCOPED_TRACE(std::string(asset.path));
    EXPECT_LT(asset.compressed.size(), table.get(asset.path)->size());
  }
}

}  // namespace
}  // namespace vaskel::shell

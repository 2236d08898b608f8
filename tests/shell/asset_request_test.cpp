/*
 * Follows a page request from its URI to the answer: the URI is reduced to a path, the path is
 * percent-decoded and looked up in an asset table, and the file found decides the content type and
 * whether a policy is sent. The fixture supplies a small table of compressed files for the lookup
 * and response tests. The remaining tests call the single steps directly with plain strings.
 */
#include "shell/asset_request.hpp"

#include <gtest/gtest.h>

#include "shell/brotli_for_tests.hpp"

namespace vaskel::shell {
namespace {

using testing::brotli_compress;

// A table like the page's, with two more pages for the ".html" and
// "/index.html" steps of the lookup.
class AssetRequestTest : public ::testing::Test {
 protected:
  // The arguments are the files by path, the hash sources shared by the whole table, and the extra
  // ones per page. The entry document lists none of its own, so its policy carries just
  // 'sha256-script', while /about.html adds one more.
  AssetRequestTest()
      : table_({{"/index.html", index_},
                {"/assets/index-DJ--fyk9.js", script_},
                {"/assets/index-Cd4dW-91.css", style_},
                {"/about.html", about_},
                {"/docs/index.html", docs_}},
               {"'sha256-script'"}, {{"/index.html", {}}, {"/about.html", {"'sha256-about'"}}}) {}

  // Members are initialised in declaration order, so these buffers must stay above table_, whose
  // initialiser reads them.
  std::vector<unsigned char> index_ = brotli_compress("<!doctype html>entry");
  std::vector<unsigned char> script_ = brotli_compress("console.log(1)");
  std::vector<unsigned char> style_ = brotli_compress("body{}");
  std::vector<unsigned char> about_ = brotli_compress("about page");
  std::vector<unsigned char> docs_ = brotli_compress("docs page");
  EmbeddedAssetTable table_;
};

TEST_F(AssetRequestTest, ResolvesRequestPathsInTheLookupOrder) {
  struct Case {
    std::string request;
    std::string found;
  };
  // A path is tried as it stands, then with ".html", then with "/index.html", and at last gives
  // way to the entry document. For example, "/docs" is no file and neither is "/docs.html", so
  // "/docs/index.html" answers. In the "%2ddj" row the escape decodes to a hyphen, but the
  // lower-case "dj" matches no file, so the entry document is returned.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index.html/", "/index.html"},
      {"/index", "/index.html"},
      {"/assets/index-DJ--fyk9.js", "/assets/index-DJ--fyk9.js"},
      {"/assets/index%2DDJ%2D%2Dfyk9.js", "/assets/index-DJ--fyk9.js"},
      {"/assets/index%2ddj--fyk9.js", "/index.html"},  // escapes decode; paths stay exact
      {"/assets/index-Cd4dW-91.css", "/assets/index-Cd4dW-91.css"},
      {"/assets/index-missing.js", "/index.html"},
      {"/about", "/about.html"},
      {"/about/", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/ASSETS/index-DJ--fyk9.js", "/index.html"},
      {"/%zz", "/index.html"},
      {"//index.html", "/index.html"},
      {"/assets/../index.html", "/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const auto resolved = resolve_asset_request(table_, c.request);
    // An ASSERT, because the lines below dereference the optional; a failure leaves the test here.
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->path, c.found);
    // Both sides are decompressed bytes, so this also shows that resolving returns the file's
    // content and not its stored form.
    EXPECT_EQ(resolved->bytes, *table_.get(c.found));
  }
}

TEST_F(AssetRequestTest, GivesNothingWhenTheTableHasNoEntryDocument) {
  const auto script = brotli_compress("x");
  // With no "/index.html" there is nothing to fall back on, so "/" finds nothing, yet an exact
  // path still answers.
  const EmbeddedAssetTable without_entry({{"/assets/a.js", script}}, {}, {});
  EXPECT_FALSE(resolve_asset_request(without_entry, "/").has_value());
  EXPECT_EQ(resolve_asset_request(without_entry, "/assets/a.js")->bytes, "x");
}

TEST_F(AssetRequestTest, SendsThePolicyWithHtmlAnswersOnly) {
  struct Case {
    std::string request;
    std::string content_type;
    std::optional<std::string> policy;
  };
  const std::string base =
      "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; script-src 'self' "
      "'sha256-script'";
  // Type and policy follow the file that was found, not the path asked for: "/no-such-file.js"
  // falls back to the entry document and so is text/html with a policy. For "/about" the shared
  // source comes before the page's own.
  const Case cases[] = {
      {"/", "text/html", base},
      {"/assets/index-DJ--fyk9.js", "text/javascript", std::nullopt},
      {"/assets/index-Cd4dW-91.css", "text/css", std::nullopt},
      {"/about", "text/html", base + " 'sha256-about'"},
      {"/no-such-file.js", "text/html", base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const auto response = respond_to_asset_request(table_, c.request);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->content_type, c.content_type);
    EXPECT_EQ(response->content_security_policy, c.policy);
  }
}

TEST(PercentDecode, DecodesByteWiseAndKeepsBrokenEscapes) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // Hex digits of either case decode, and an incomplete or invalid escape stays as written. In
  // "%%41" the first percent sign is followed by "%4", which is not hex, so it is kept and "%41"
  // then becomes "A". The result is raw bytes, not checked as UTF-8, as "%FF" shows. The "%00x"
  // row gives its length because a plain literal would end at the zero byte.
  const Case cases[] = {
      {"plain", "plain"},   {"%41%62", "Ab"},      {"%2d%2D", "--"},   {"%zz", "%zz"},
      {"%4", "%4"},         {"%", "%"},            {"a%2", "a%2"},     {"%%41", "%A"},
      {"%C5%BE", "\xC5\xBE"}, {"%FF", "\xFF"},     {"%00x", std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percent_decode(c.text), c.decoded);
  }
}

TEST(AppRequestPath, AcceptsOnlyAddressesOfTheAppsOwnPage) {
  struct Case {
    std::string uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"vaskel://app/", "/"},
      {"vaskel://app/index.html", "/index.html"},
      {"vaskel://app/assets/index-x.js?v=1#top", "/assets/index-x.js"},
      {"vaskel://app/#/library", "/"},
      {"vaskel://app", std::nullopt},
      {"vaskel://apps/index.html", std::nullopt},
      {"vaskel://app@evil.example/", std::nullopt},
      {"vaskel://app.evil.example/", std::nullopt},
      {"VASKEL://app/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"http://app/", std::nullopt},
      {"about:blank", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(app_request_path(c.uri), c.path);
    // The yes-or-no check has to agree with the path function on every row.
    EXPECT_EQ(is_app_page_uri(c.uri), c.path.has_value());
  }
}

TEST(ContentType, FollowsTheExtension) {
  EXPECT_EQ(content_type_of("/index.html"), "text/html");
  EXPECT_EQ(content_type_of("/assets/index-a.js"), "text/javascript");
  EXPECT_EQ(content_type_of("/assets/index-a.css"), "text/css");
  EXPECT_EQ(content_type_of("/assets/logo.svg"), "application/octet-stream");
  // The name "html" without a dot is not an extension, so it gets the generic type.
  EXPECT_EQ(content_type_of("/html"), "application/octet-stream");
}

}  // namespace
}  // namespace vaskel::shell

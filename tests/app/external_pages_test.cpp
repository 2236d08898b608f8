/*
 * Invokes open_external_page on a fresh TestHost for each case and checks the recorded answer
 * together with the addresses the host was asked to open. The page sends a key, not an address: a
 * known key resolves to null and opens its configured site, while other text is refused with one
 * fixed message. A missing or null key is rejected with a message about the argument instead. The
 * last test checks the two configured addresses themselves.
 */
#include "app/external_pages.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/product.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

TEST(OpenExternalPage, OpensTheSiteOfTheKeyOnce) {
  struct Case {
    std::string page;
    std::string_view address;
  };
  const Case cases[] = {{"product", kProductWebsite}, {"author", kAuthorWebsite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    TestHost host;
    const RecordedAnswer answer = host.invoke("open_external_page", json{{"page", c.page}});
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, "null");
    // Comparing the whole list also fails when the same address is opened twice.
    EXPECT_EQ(host.opened_urls(), std::vector<std::string>{std::string(c.address)});
  }
}

TEST(OpenExternalPage, RefusesEveryOtherKeyAndOpensNothing) {
  // The key must match exactly: case, blanks at either end and a trailing NUL all count. The
  // length 7 keeps that NUL in the string, which would otherwise end at "author".
  const std::string pages[] = {"Product", "AUTHOR", "", "product ", " author", "home",
                               "update download", std::string(kProductWebsite),
                               std::string("author\0", 7)};
  for (const std::string& page : pages) {
    SCOPED_TRACE("'" + page + "'");
    TestHost host;
    const RecordedAnswer answer = host.invoke("open_external_page", json{{"page", page}});
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, R"("This external page is not allowed.")");
    EXPECT_TRUE(host.opened_urls().empty());
  }
}

TEST(OpenExternalPage, RefusesAMissingOrMistypedPageBeforeOpeningAnything) {
  struct Case {
    json args;
    std::string message;
  };
  const Case cases[] = {
      {json::object(),
       "invalid args `page` for command `open_external_page`: command open_external_page "
       "missing required key page"},
      {json{{"page", nullptr}},
       "invalid args `page` for command `open_external_page`: invalid type: null, expected a "
       "string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    TestHost host;
    const RecordedAnswer answer = host.invoke("open_external_page", c.args);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(json::parse(answer.json).get<std::string>(), c.message);
    EXPECT_TRUE(host.opened_urls().empty());
  }
}

TEST(ProductSettings, BothWebsitesAreHttpsAddresses) {
  for (std::string_view address : {kProductWebsite, kAuthorWebsite}) {
    SCOPED_TRACE(std::string(address));
    EXPECT_TRUE(address.starts_with("https://"));
    EXPECT_GT(address.size(), std::string_view("https://").size());
  }
}

}  // namespace
}  // namespace vaskel::app

/*
 * Builds the application context from an empty asset table and compares its configuration and
 * package parts with literal values, then passes in good and bad version texts. The last test
 * needs no context: it checks how a list of hash sources is joined onto a fixed content security
 * policy.
 */
#include "shell/app_context.hpp"

#include <gtest/gtest.h>

#include "app/product.hpp"
#include "shell/security_policy.hpp"

namespace vaskel::shell {
namespace {

EmbeddedAssetTable no_assets() { return EmbeddedAssetTable({}, {}, {}); }

TEST(BuildAppContext, HoldsTheProductsIdentityAndMainWindow) {
  const ApplicationContext context = build_app_context(no_assets());
  EXPECT_EQ(context.configuration,
            (Configuration{.product_name = "Vaskel",
                           .version = "1.5.4",
                           .identifier = std::string(app::kApplicationIdentifier),
                           .main_window = {.label = "main",
                                           .content = "index.html",
                                           .title = "Vaskel",
                                           .width = 1180,
                                           .height = 820,
                                           .min_width = 760,
                                           .min_height = 660}}));
  // The package holds the version as the numbers 1, 5 and 4, while the configuration above holds
  // the text "1.5.4", so a new release changes both expectations.
  EXPECT_EQ(context.package,
            (PackageIdentity{.name = "Vaskel",
                             .version = {.major = 1, .minor = 5, .patch = 4},
                             .description = "Vaskel \u2014 portable safety-first Engine DJ "
                                            "playlist editor",
                             .package_name = "quarnel"}));
}

TEST(BuildAppContext, ApplicationIdentifierIsAValidReverseDomainName) {
  const std::string_view id = app::kApplicationIdentifier;
  EXPECT_EQ(id.size(), 35u);
  EXPECT_EQ(std::count(id.begin(), id.end(), '.'), 3);
  for (const char c : id) {
    SCOPED_TRACE(c);
    // The cast matters because std::isalnum is undefined for a negative char. Hyphens and
    // underscores fail here too.
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.');
  }
}

TEST(BuildAppContext, FailsWhenTheVersionIsNotASemanticVersion) {
  // In turn: no patch number, a prefix, a trailing space, a leading zero, and nothing at all.
  for (const std::string version : {"1.5", "v1.5.4", "1.5.4 ", "01.5.4", ""}) {
    SCOPED_TRACE(version);
    try {
      (void)build_app_context(no_assets(), version);
      // Without this, a call that returns normally would let the case pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const ContextError& error) {
      // Only the start of the message is fixed; the reason after the colon may vary.
      EXPECT_TRUE(std::string(error.what()).starts_with("the version \"" + version +
                                                        "\" is not a semantic version: "))
          << error.what();
    }
  }
  EXPECT_EQ(build_app_context(no_assets(), "2.0.0-rc.1+build.5").configuration.version,
            "2.0.0-rc.1+build.5");
}

TEST(ContentSecurityPolicy, ListsTheDirectivesThenTheHashSources) {
  struct Case {
    std::vector<std::string> sources;
    std::string policy;
  };
  // script-src comes last, so hash sources appended after a space extend that directive.
  const std::string base =
      "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; script-src 'self'";
  const Case cases[] = {
      {{}, base},
      {{"'sha256-abc='"}, base + " 'sha256-abc='"},
      {{"'sha256-a'", "'sha256-b'"}, base + " 'sha256-a' 'sha256-b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    EXPECT_EQ(content_security_policy(c.sources), c.policy);
  }
}

}  // namespace
}  // namespace vaskel::shell

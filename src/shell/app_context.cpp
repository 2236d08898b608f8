/*
 * Fills the context record from the product constants, fixed window settings and the asset table
 * handed in. The one-argument overload only adds the built-in version and forwards to the other,
 * which parses the version before it assembles anything, so a malformed one ends in ContextError
 * and no record.
 */
#include "shell/app_context.hpp"

#include "app/product.hpp"
#include "common/fill.hpp"

namespace vaskel::shell {

ApplicationContext build_app_context(EmbeddedAssetTable assets) {
  return build_app_context(std::move(assets), app::kVersion);
}

ApplicationContext build_app_context(EmbeddedAssetTable assets, std::string_view version) {
  auto parsed = platform::parse_semantic_version(version);
  if (!parsed) {
    throw ContextError(fill_in("the version \"{}\" is not a semantic version: {}", version,
                               parsed.error().message));
  }
  const std::string product_name(app::kProductName);
  // The version goes in twice, as the given text in the configuration and parsed in the package;
  // both come from the same argument, so they cannot disagree.
  return ApplicationContext{
      .configuration =
          {
              .product_name = product_name,
              .version = std::string(version),
              .identifier = std::string(app::kApplicationIdentifier),
              .main_window = {.label = "main",
                              .content = "index.html",
                              .title = product_name,
                              .width = 1180,
                              .height = 820,
                              .min_width = 760,
                              .min_height = 660},
          },
      .assets = std::move(assets),
      .package = {.name = product_name,
                  .version = std::move(*parsed),
                  .description = "Vaskel \u2014 portable safety-first Engine DJ playlist editor",
                  .package_name = "quarnel"},
  };
}

}  // namespace vaskel::shell

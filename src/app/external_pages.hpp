// The product's and the author's web sites, opened in the user's browser.
// The page names a site by key only, so it can never make the backend open
// an address of its choosing.
#pragma once

#include <string_view>

#include "common/result.hpp"
#include "platform/browser_opener.hpp"

namespace vaskel::app {

// "product" or "author", compared exactly: opens that site's address and
// returns once the opener has started. Any other key fails with "This
// external page is not allowed." and starts nothing; an opener that cannot
// be started fails with "Cannot open the {label}: {system text}".
Result<void> open_external_page(platform::BrowserOpener& browser, std::string_view page);

}  // namespace vaskel::app

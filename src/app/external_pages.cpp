/*
 * Maps a key to an address compiled into the program and hands that to the browser opener; the
 * caller's text is only compared.
 */
#include "app/external_pages.hpp"

#include <array>
#include <string>

#include "app/product.hpp"

namespace vaskel::app {

namespace {

struct ExternalPage {
  std::string_view key;
  std::string_view address;
  std::string_view label;  // names the page in an error message only
};

// A new site needs its row here and a larger array size.
constexpr std::array<ExternalPage, 2> kPages = {{
    {"product", kProductWebsite, "product website"},
    {"author", kAuthorWebsite, "author website"},
}};

}  // namespace

Result<void> open_external_page(platform::BrowserOpener& browser, std::string_view page) {
  for (const ExternalPage& known : kPages) {
    if (known.key == page) {
      return platform::open_url_in_browser(browser, std::string(known.address), known.label);
    }
  }
  // An empty key ends here too.
  return fail("This external page is not allowed.");
}

}  // namespace vaskel::app

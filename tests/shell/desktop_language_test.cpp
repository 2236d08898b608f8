// A first start follows the desktop's language: with no language stored and
// no installation language (nothing writes that file on Linux), the page
// takes the web view's language, which WebKit takes from the locale.
#include "shell/main_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "shell/gtk_session.hpp"
#include "shell/product_assets.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

using nlohmann::json;

// The machine may have no locale but C generated: the test compiles its
// own into a folder that LOCPATH names, as a desktop's would be; all at
// once, since each takes seconds.
bool compile_locales(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::string command;
  for (const std::string& name : names) {
    command += "localedef -i " + name + " -f UTF-8 '" + (folder / (name + ".UTF-8")).string() +
               "' >/dev/null 2>&1 & ";
  }
  // localedef answers 1 for mere warnings about the source: the compiled
  // files tell whether it worked.
  if (std::system((command + "wait").c_str()) == -1) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return std::filesystem::exists(folder / (name + ".UTF-8") / "LC_CTYPE");
  });
}

TEST(DesktopLanguage, AFirstStartShowsThePageInTheDesktopsLanguage) {
  VASKEL_REQUIRE_GTK();
  struct Case {
    std::string locale;
    std::string page_language;  // the document's lang attribute
  };
  const Case cases[] = {
      {"de_DE", "de-DE"},
      {"hu_HU", "hu-HU"},
      {"pt_BR", "en-US"},  // no Portuguese page: English
  };
  testing::TempDir locales;
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.locale);
  ASSERT_TRUE(compile_locales(locales.path(), names));
  testing::ScopedEnvironment locale_path("LOCPATH", locales.path().string());
  testing::ScopedEnvironment all("LC_ALL", std::nullopt);
  testing::ScopedEnvironment language("LANGUAGE", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    testing::TempDir folders;
    testing::ScopedEnvironment data("XDG_DATA_HOME", (folders.path() / "data").string());
    testing::ScopedEnvironment cache("XDG_CACHE_HOME", (folders.path() / "cache").string());
    testing::ScopedEnvironment lang("LANG", c.locale + ".UTF-8");

    const ApplicationContext context = build_app_context(product_assets());
    MainWindow window(context, app::command_table());
    testing::LoadWatcher loads(window.view());
    window.show();
    ASSERT_TRUE(loads.wait_for(1)) << "the page did not load";
    json shown;
    EXPECT_TRUE(testing::turn_main_loop_until([&] {
      shown = testing::run_in_page(window.view(),
                                   "return document.querySelector('.topbar') ? "
                                   "document.documentElement.lang : null;");
      return shown == c.page_language;
    })) << shown;
  }
}

}  // namespace
}  // namespace vaskel::shell

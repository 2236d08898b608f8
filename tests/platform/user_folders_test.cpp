/*
 * Puts each row's values into three environment variables, calls user_temporary_home() and
 * compares the folder as text. The rows pin the order of choice: an absolute XDG_RUNTIME_DIR, then
 * XDG_CACHE_HOME, then .cache below HOME, and no folder when none is given.
 */
#include "platform/user_folders.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scoped_environment.hpp"

namespace vaskel::platform {
namespace {

using testing::ScopedEnvironment;

TEST(UserTemporaryHome, IsTheRuntimeFolderElseTheCacheFolder) {
  struct Case {
    std::string name;
    std::optional<std::string> runtime, cache, home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"runtime folder", "/run/user/1000", "/c", "/h", "/run/user/1000"},
      {"relative runtime folder is ignored", "run/user", "/c", "/h", "/c"},
      {"no runtime folder: cache folder", std::nullopt, "/c", "/h", "/c"},
      {"no cache folder either: below home", std::nullopt, std::nullopt, "/h", "/h/.cache"},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Named locals, so all three are still alive when user_temporary_home() runs; an unnamed
    // temporary would end with its own statement.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    const ScopedEnvironment cache("XDG_CACHE_HOME", c.cache);
    const ScopedEnvironment home("HOME", c.home);
    const auto folder = user_temporary_home();
    EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.folder);
  }
}

}  // namespace
}  // namespace vaskel::platform

#include "common/path_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel {
namespace {

TEST(PathNames, LastComponentAndParentIgnoreTrailingSeparators) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
    std::optional<std::string> parent;
  };
  const Case cases[] = {
      {"/media/usb/Engine Library", "Engine Library", "/media/usb"},
      {"/media/usb/Engine Library/", "Engine Library", "/media/usb"},
      {"/media/usb/Engine Library//", "Engine Library", "/media/usb"},
      {"/media", "media", "/"},
      {"/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"Database2", "Database2", std::nullopt},
      {"Engine Library/Database2", "Database2", "Engine Library"},
      {"/m\xFF.db", "m\xEF\xBF\xBD.db", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(last_component_text(c.path), c.name);
    const auto parent = parent_folder(c.path);
    EXPECT_EQ(parent ? std::optional<std::string>(parent->string()) : std::nullopt, c.parent);
  }
}

}  // namespace
}  // namespace vaskel

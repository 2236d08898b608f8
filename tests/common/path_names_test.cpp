/*
 * Checks the helpers that take a path's text apart and tell whether one path lies in another. The
 * tables hold plain texts, and no test creates the paths on disk.
 */
#include "common/path_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel {
namespace {

TEST(PathNames, LastComponentAndParentIgnoreTrailingSeparators) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
    // Empty when there is no parent to name: a lone Database2 has a name but no parent, and "/"
    // has neither, while the parent of /media is "/".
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

TEST(PathNames, ExtensionIsTheTextAfterTheLastDotUnlessThatDotLeads) {
  struct Case {
    std::string name;
    // An empty extension is not the same as none: "a." ends in a dot and gives "", "noext" gives
    // nullopt. In ".." the last dot is not the leading one, so the stem is ".".
    std::optional<std::string> extension;
    std::string stem;
  };
  const Case cases[] = {
      {"a.mp3", "mp3", "a"},
      {"a.b.FLAC", "FLAC", "a.b"},
      {".mp3", std::nullopt, ".mp3"},
      {".a.mp3", "mp3", ".a"},
      {"a.", "", "a"},
      {"noext", std::nullopt, "noext"},
      {"..", "", "."},
      {"", std::nullopt, ""},
      {"7 {3F2504E0-4F89-11D3-9A0C-0305E82C3301}.stems", "stems",
       "7 {3F2504E0-4F89-11D3-9A0C-0305E82C3301}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto extension = name_extension(c.name);
    EXPECT_EQ(extension ? std::optional<std::string>(*extension) : std::nullopt, c.extension);
    EXPECT_EQ(name_stem(c.name), c.stem);
  }
}

TEST(PathNames, InsideComparesWholeComponents) {
  struct Case {
    std::string path;
    std::string folder;
    bool inside;
  };
  // /media/usb2 begins with the text /media/usb, but its second component differs, so it is
  // outside. A folder counts as inside itself, and a separator at its end changes nothing.
  const Case cases[] = {
      {"/media/usb/Music/a.mp3", "/media/usb", true},
      {"/media/usb", "/media/usb", true},
      {"/media/usb/a.mp3", "/media/usb/", true},
      {"/media/usb2/a.mp3", "/media/usb", false},
      {"/media/us", "/media/usb", false},
      {"/media", "/media/usb", false},
      {"/anything/at/all", "/", true},
      {"/other/usb/a.mp3", "/media/usb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.folder);
    EXPECT_EQ(is_inside(c.path, c.folder), c.inside);
  }
}

}  // namespace
}  // namespace vaskel

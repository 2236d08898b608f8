// The package's desktop files as the desktop reads them: checked by the
// desktop's own validators, in the page's nine languages, and the icon, the
// page's logo, where the icon theme finds it at every size.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/product.hpp"
#include "package/debian_package.hpp"
#include "shell/gtk_session.hpp"

namespace vaskel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDesktopId(app::kDesktopIdentifier);
// The page's languages but English, the entry's and the metainfo's own.
const std::vector<std::string> kTranslations = {"sk", "de", "fr", "it", "es", "pl", "cs", "hu"};
// The About box's tagline, the key of its translations in the page's tables.
const std::string kTagline = "Od aktívneho DJ-a pre aktívnych DJ-ov!";

fs::path entry_file(const fs::path& root) {
  return root / "usr/share/applications" / (kDesktopId + ".desktop");
}

fs::path metainfo_file(const fs::path& root) {
  return root / "usr/share/metainfo" / (kDesktopId + ".metainfo.xml");
}

// The lines of `output` that begin, after their indent, with one of the
// given tags ("W: ").
std::string tagged_lines(const std::string& output, const std::vector<std::string>& tags) {
  std::string found;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string text = trimmed(line);
    for (const std::string& tag : tags) {
      if (text.starts_with(tag)) found += text + "\n";
    }
  }
  return found;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The tagline's translation in the page's table of `language`.
std::string page_tagline(const std::string& language) {
  if (language == "sk") return kTagline;
  const std::string table =
      file_text(fs::path(VASKEL_SOURCE_DIR) / "ui/src/i18n/tables" / (language + ".ts"));
  const std::regex entry("\"" + kTagline + "\": \"([^\"]+)\"");
  std::smatch match;
  return std::regex_search(table, match, entry) ? match[1].str() : "";
}

TEST_F(DebianPackage, InstallsADesktopEntryAndMetainfoThatTheDesktopsValidatorsAccept) {
  const fs::path entry = entry_file(root());
  const fs::path metainfo = metainfo_file(root());

  const Ran entry_check = run("desktop-file-validate " + quoted(entry.string()));
  EXPECT_EQ(entry_check.status, 0) << entry_check.output;
  EXPECT_EQ(entry_check.output.find("error"), std::string::npos) << entry_check.output;
  EXPECT_EQ(entry_check.output.find("warning"), std::string::npos) << entry_check.output;
  // The whole tree, so the metainfo's launchable is checked against the
  // entry beside it. Pedantic: the hints about the identifier's letters and
  // the releases are among them. Infos (a tag this validator does not know
  // yet) pass.
  const Ran metainfo_check =
      run("appstreamcli validate-tree --no-net --pedantic " + quoted(root().string()));
  EXPECT_EQ(metainfo_check.status, 0) << metainfo_check.output;
  EXPECT_EQ(tagged_lines(metainfo_check.output, {"E: ", "W: ", "P: "}), "")
      << metainfo_check.output;

  const auto fields = fields_of(file_text(entry), '=');
  EXPECT_EQ(fields.at("Type"), "Application");
  EXPECT_EQ(fields.at("Name"), "Vaskel");
  // The window carries the same icon name (see the window icon's test).
  EXPECT_EQ(fields.at("Icon"), kDesktopId);
  EXPECT_EQ(fields.at("Exec"), "vaskel");
  // The window's class, as GTK takes it from the program's name (see the
  // started program's case): how a desktop finds the window's entry.
  EXPECT_EQ(fields.at("StartupWMClass"), "vaskel");
  EXPECT_TRUE(fs::exists(root() / "usr/bin/vaskel"));
  EXPECT_EQ(fields.at("Categories"), "Audio;AudioVideo;");

  const std::string component = file_text(metainfo);
  EXPECT_NE(component.find("<id>" + kDesktopId + "</id>"), std::string::npos);
  EXPECT_NE(
      component.find("<launchable type=\"desktop-id\">" + kDesktopId + ".desktop</launchable>"),
      std::string::npos);
  // The developer as the page's About box names the author.
  const std::string sites = file_text(fs::path(VASKEL_SOURCE_DIR) / "ui/src/about/about-sites.ts");
  std::smatch author;
  ASSERT_TRUE(std::regex_search(sites, author, std::regex("kAuthorName = \"([^\"]+)\"")));
  EXPECT_NE(component.find("<developer_name>" + author[1].str() + "</developer_name>"),
            std::string::npos);
  EXPECT_NE(component.find("<name>" + author[1].str() + "</name>\n  </developer>"),
            std::string::npos);
}

// The validator with the network, as a packager runs it, fails a homepage
// it cannot reach, and a name reserved for examples (the default site)
// never resolves: such a site is named neither in the metainfo nor in the
// control, a real one in both.
TEST_F(DebianPackage, NamesTheProductWebsiteAsItsHomepageOnlyWhereItCanBeReached) {
  const std::string website(app::kProductWebsite);
  const bool reserved = std::regex_search(website, std::regex(R"(^https://[^/:]*\.example([/:]|$))"));
  const std::string component = file_text(metainfo_file(root()));
  const auto fields = control();
  if (reserved) {
    EXPECT_EQ(component.find("<url"), std::string::npos);
    EXPECT_FALSE(fields.contains("Homepage"));
    // With nothing to fetch, the networked check runs here too.
    const Ran validated = run("appstreamcli validate " + quoted(metainfo_file(root()).string()));
    EXPECT_EQ(validated.status, 0) << validated.output;
  } else {
    EXPECT_NE(component.find("<url type=\"homepage\">" + website + "</url>"), std::string::npos);
    EXPECT_EQ(fields.at("Homepage"), website);
  }
}

TEST_F(DebianPackage, SpeaksThePagesLanguagesInTheDesktopEntryAndTheMetainfo) {
  const auto fields = fields_of(file_text(entry_file(root())), '=');
  const std::string component = file_text(metainfo_file(root()));
  const std::size_t paragraphs = count_of(component, "<p>");
  EXPECT_GT(paragraphs, 1u);
  EXPECT_NE(component.find("<p>" + page_tagline("en") + "</p>"), std::string::npos);
  for (const std::string& language : kTranslations) {
    SCOPED_TRACE(language);
    for (const std::string key : {"Name", "GenericName", "Comment", "Keywords"}) {
      const std::string translated = key + "[" + language + "]";
      ASSERT_TRUE(fields.contains(translated)) << translated;
      EXPECT_NE(fields.at(translated), "");
    }
    EXPECT_EQ(fields.at("Name[" + language + "]"), "Vaskel");
    EXPECT_NE(fields.at("Comment[" + language + "]"), fields.at("Comment"));
    EXPECT_NE(fields.at("GenericName[" + language + "]"), fields.at("GenericName"));
    EXPECT_TRUE(fields.at("Keywords[" + language + "]").starts_with("Engine DJ;DJ;"));

    const std::string lang = " xml:lang=\"" + language + "\">";
    EXPECT_EQ(count_of(component, "<summary" + lang), 1u);
    EXPECT_EQ(count_of(component, "<p" + lang), paragraphs);
    const std::string tagline = page_tagline(language);
    ASSERT_NE(tagline, "") << "no tagline in the page's table";
    EXPECT_NE(component.find("<p" + lang + tagline + "</p>"), std::string::npos) << tagline;
  }
}

TEST_F(DebianPackage, InstallsTheIconAtEverySizeWhereTheIconThemeFindsItsName) {
  VASKEL_REQUIRE_GTK();
  GtkIconTheme* theme = gtk_icon_theme_new();
  const std::string icons = (root() / "usr/share/icons").string();
  const gchar* search_path[] = {icons.c_str(), "/usr/share/icons"};
  gtk_icon_theme_set_search_path(theme, search_path, 2);
  for (const int size : icon_sizes()) {
    SCOPED_TRACE(size);
    const fs::path installed = root() / icon_folder(size) / (kDesktopId + ".png");
    EXPECT_EQ(file_text(installed), file_text(built_icon(size)));
    GtkIconInfo* found =
        gtk_icon_theme_lookup_icon(theme, kDesktopId.c_str(), size, GTK_ICON_LOOKUP_NO_SVG);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(fs::path(gtk_icon_info_get_filename(found)), installed);
    g_object_unref(found);
  }
  g_object_unref(theme);
}

// The paths and circles of an SVG text, in order: "d" of each path,
// "cx cy r" of each circle.
std::vector<std::string> shapes_of(const std::string& svg) {
  std::vector<std::string> shapes;
  const std::regex shape(R"re(<(path|circle)\b([^>]*)>)re");
  const std::regex attribute(R"re(\b(d|cx|cy|r)="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), shape); it != std::sregex_iterator();
       ++it) {
    std::string values;
    const std::string attributes = (*it)[2];
    for (auto at = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         at != std::sregex_iterator(); ++at) {
      values += (*at)[1].str() + "=" + (*at)[2].str() + " ";
    }
    shapes.push_back((*it)[1].str() + " " + values);
  }
  return shapes;
}

struct Pixel {
  int red, green, blue, alpha;
};

// The icon is the top bar's logo button: the page's logo in dark ink on the
// green mark, which leaves a sixteenth of the side free at each edge, as
// the hicolor theme's application icons do.
TEST_F(DebianPackage, DrawsThePagesLogoOnItsMarkWithTheThemesMarginsAtEverySize) {
  const std::vector<std::string> logo =
      shapes_of(file_text(fs::path(VASKEL_SOURCE_DIR) / "ui/src/components/app-logo.tsx"));
  EXPECT_EQ(logo.size(), 6u);
  EXPECT_EQ(shapes_of(file_text(fs::path(VASKEL_SOURCE_DIR) / "icons/vaskel.svg")), logo);

  for (const int size : icon_sizes()) {
    SCOPED_TRACE(size);
    const fs::path installed = root() / icon_folder(size) / (kDesktopId + ".png");
    GdkPixbuf* image = gdk_pixbuf_new_from_file(installed.c_str(), nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(gdk_pixbuf_get_width(image), size);
    ASSERT_EQ(gdk_pixbuf_get_height(image), size);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image));
    const guchar* pixels = gdk_pixbuf_get_pixels(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    const auto at = [&](int x, int y) {
      const guchar* p = pixels + y * stride + x * 4;
      return Pixel{p[0], p[1], p[2], p[3]};
    };
    const int margin = size / 16;
    int visible_in_margin = 0;
    int ink = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Pixel pixel = at(x, y);
        const bool in_margin = std::min({x, y, size - 1 - x, size - 1 - y}) < margin;
        if (in_margin && pixel.alpha != 0) ++visible_in_margin;
        if (pixel.alpha == 255 && pixel.green < 0x40) ++ink;
      }
    }
    EXPECT_EQ(visible_in_margin, 0);
    EXPECT_GT(ink, 0) << "no dark ink of the logo";
    // The mark's green, from the margin inwards, half-way down each side.
    for (const auto& [x, y] :
         {std::pair{margin, size / 2}, std::pair{size - 1 - margin, size / 2},
          std::pair{size / 2, margin}, std::pair{size / 2, size - 1 - margin}}) {
      const Pixel pixel = at(x, y);
      EXPECT_EQ(pixel.alpha, 255) << x << "," << y;
      EXPECT_NEAR(pixel.red, 0x22, 2) << x << "," << y;
      EXPECT_NEAR(pixel.green, 0xe2, 2) << x << "," << y;
      EXPECT_NEAR(pixel.blue, 0x9b, 2) << x << "," << y;
    }
    g_object_unref(image);
  }
}

}  // namespace
}  // namespace vaskel::testing

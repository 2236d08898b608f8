// The Debian package as a user gets it: built by CPack from this build tree,
// its control fields and files, its desktop files checked by the desktop's
// own validators, and the program started from a throw-away root that the
// package was unpacked into, with its window and its page.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/product.hpp"
#include "shell/gtk_session.hpp"
#include "shell/x_windows.hpp"
#include "support/temp_dir.hpp"
#include "updates/update_settings.hpp"

namespace vaskel {
namespace {

namespace fs = std::filesystem;

const std::string kId(app::kApplicationIdentifier);

struct Ran {
  int status = -1;
  std::string output;  // standard output and error
};

std::string quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, count);
  const int status = pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "Field<separator>value" lines; a line that begins with a blank continues
// a value.
std::map<std::string, std::string> fields_of(const std::string& text, char separator = ':') {
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.front() == ' ' && !last.empty()) {
      fields[last] += "\n" + line;
    } else if (const auto colon = line.find(separator); colon != std::string::npos) {
      last = line.substr(0, colon);
      fields[last] = trimmed(line.substr(colon + 1));
    }
  }
  return fields;
}

// The package names of a Depends field: "a (>= 1), b | c" gives a, b and c.
std::set<std::string> package_names(const std::string& field) {
  std::set<std::string> names;
  const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9.+-]*))");
  for (auto it = std::sregex_iterator(field.begin(), field.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// The sizes of icons/icon-<n>.png: every size the program has.
std::vector<int> icon_sizes() {
  std::vector<int> sizes;
  const std::regex name("icon-([0-9]+)\\.png");
  for (const auto& entry : fs::directory_iterator(fs::path(VASKEL_SOURCE_DIR) / "icons")) {
    std::smatch match;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, match, name)) sizes.push_back(std::stoi(match[1]));
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

std::string icon_folder(int size) {
  return "usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
}

// Width and height from a PNG file's header.
std::pair<int, int> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
  const auto number = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      value = value * 256 + static_cast<unsigned char>(png[i]);
    }
    return value;
  };
  return {number(16), number(20)};
}

// One package for the whole suite: building it is the slow part.
struct BuiltPackage {
  testing::TempDir folder;
  fs::path deb;
  fs::path root;  // where the package was unpacked
  std::string failure;
};

class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    built_ = new BuiltPackage;
    const fs::path out = built_->folder.path() / "out";
    const Ran cpack = run(quoted(VASKEL_CPACK_COMMAND) + " -G DEB --config " +
                          quoted(std::string(VASKEL_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
                          quoted(out.string()));
    if (cpack.status != 0) {
      built_->failure = "cpack failed:\n" + cpack.output;
      return;
    }
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") built_->deb = entry.path();
    }
    if (built_->deb.empty()) {
      built_->failure = "cpack made no .deb:\n" + cpack.output;
      return;
    }
    built_->root = built_->folder.path() / "root";
    const Ran unpacked = run("dpkg -x " + quoted(built_->deb.string()) + " " +
                             quoted(built_->root.string()));
    if (unpacked.status != 0) built_->failure = "dpkg -x failed:\n" + unpacked.output;
  }

  static void TearDownTestSuite() {
    delete built_;
    built_ = nullptr;
  }

  void SetUp() override { ASSERT_EQ(built_->failure, ""); }

  static const fs::path& deb() { return built_->deb; }
  static const fs::path& root() { return built_->root; }
  static std::map<std::string, std::string> control() {
    return fields_of(run("dpkg-deb -f " + quoted(deb().string())).output);
  }

 private:
  static BuiltPackage* built_;
};

BuiltPackage* DebianPackage::built_ = nullptr;

TEST_F(DebianPackage, IsNamedAndVersionedAsTheBuildAndTheUpdateCheckExpect) {
  const std::string version = trimmed(file_text(fs::path(VASKEL_SOURCE_DIR) / "VERSION"));
  const std::string architecture = trimmed(run("dpkg --print-architecture").output);
  // The update check accepts a download by this very ending.
  EXPECT_EQ(deb().filename().string(), "vaskel_" + version + std::string(updates::kDownloadEnding));
  EXPECT_EQ(std::string(updates::kDownloadEnding), "_" + architecture + ".deb");

  const auto fields = control();
  EXPECT_EQ(fields.at("Package"), "vaskel");
  EXPECT_EQ(fields.at("Version"), version);
  EXPECT_EQ(fields.at("Architecture"), architecture);
  EXPECT_EQ(fields.at("Maintainer"), VASKEL_PACKAGE_MAINTAINER);
  EXPECT_EQ(fields.at("Recommends"), "xdg-utils");
  EXPECT_TRUE(fields.at("Description").starts_with("Engine DJ playlist editor"))
      << fields.at("Description");
}

TEST_F(DebianPackage, HoldsTheTwoProgramsAndTheDesktopFilesOnly) {
  // mode and owner of every entry that is not a folder
  std::map<std::string, std::string> files;
  std::istringstream lines(run("dpkg-deb -c " + quoted(deb().string())).output);
  std::string mode, owner, bytes, date, time, path;
  while (lines >> mode >> owner >> bytes >> date >> time >> path) {
    if (mode.front() != 'd') files[path] = mode + " " + owner;
  }

  std::map<std::string, std::string> expected = {
      {"./usr/bin/vaskel", "-rwxr-xr-x root/root"},
      {"./usr/bin/vaskel-invoke", "-rwxr-xr-x root/root"},
      {"./usr/share/applications/" + kId + ".desktop", "-rw-r--r-- root/root"},
      {"./usr/share/metainfo/" + kId + ".metainfo.xml", "-rw-r--r-- root/root"},
  };
  for (const int size : icon_sizes()) {
    expected["./" + icon_folder(size) + "/" + kId + ".png"] = "-rw-r--r-- root/root";
  }
  EXPECT_EQ(files, expected);
  EXPECT_EQ(icon_sizes(), (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

TEST_F(DebianPackage, DependsOnThePackagesOfEveryLibraryItsProgramsLink) {
  const std::string depends = control().at("Depends");
  const std::set<std::string> packages = package_names(depends);
  for (const std::string& name : packages) EXPECT_FALSE(name.ends_with("-dev")) << name;

  std::set<std::string> libraries;
  for (const std::string program : {"vaskel", "vaskel-invoke"}) {
    const Ran dynamic = run("readelf -d " + quoted((root() / "usr/bin" / program).string()));
    ASSERT_EQ(dynamic.status, 0) << dynamic.output;
    const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (auto it = std::sregex_iterator(dynamic.output.begin(), dynamic.output.end(), needed);
         it != std::sregex_iterator(); ++it) {
      libraries.insert((*it)[1]);
    }
  }
  EXPECT_TRUE(libraries.contains("libwebkit2gtk-4.1.so.0"));
  EXPECT_TRUE(libraries.contains("libsqlite3.so.0"));

  // The installed package that holds each library ("libc6:amd64: /lib/…").
  std::string patterns;
  for (const std::string& library : libraries) {
    patterns += " " + quoted("*/" + std::string(VASKEL_LIBRARY_ARCHITECTURE) + "/" + library);
  }
  std::map<std::string, std::string> owners;
  std::istringstream lines(run("dpkg -S" + patterns).output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(": /");
    if (colon == std::string::npos) continue;
    owners[fs::path(line.substr(colon + 2)).filename().string()] =
        line.substr(0, line.find_first_of(":,"));
  }
  // A library package may be named through the package that stands for it:
  // libtag1v5 for libtag1v5-vanilla.
  std::string named;
  for (const std::string& name : packages) named += " " + name;
  const std::set<std::string> pulled_in =
      package_names(run("dpkg-query -W -f='${Depends},' " + named).output);
  for (const std::string& library : libraries) {
    SCOPED_TRACE(library);
    ASSERT_TRUE(owners.contains(library)) << "no installed package holds it";
    const std::string& owner = owners.at(library);
    EXPECT_TRUE(packages.contains(owner) || pulled_in.contains(owner))
        << owner << " is not in " << depends;
  }
}

TEST_F(DebianPackage, InstallsADesktopEntryAndMetainfoThatTheDesktopsValidatorsAccept) {
  const fs::path entry = root() / "usr/share/applications" / (kId + ".desktop");
  const fs::path metainfo = root() / "usr/share/metainfo" / (kId + ".metainfo.xml");

  const Ran entry_check = run("desktop-file-validate " + quoted(entry.string()));
  EXPECT_EQ(entry_check.status, 0) << entry_check.output;
  EXPECT_EQ(entry_check.output.find("error"), std::string::npos) << entry_check.output;
  EXPECT_EQ(entry_check.output.find("warning"), std::string::npos) << entry_check.output;
  const Ran metainfo_check = run("appstreamcli validate --no-net " + quoted(metainfo.string()));
  EXPECT_EQ(metainfo_check.status, 0) << metainfo_check.output;

  const auto fields = fields_of(file_text(entry), '=');
  EXPECT_EQ(fields.at("Type"), "Application");
  EXPECT_EQ(fields.at("Name"), "Vaskel");
  // The window carries the same icon name (see the window icon's test).
  EXPECT_EQ(fields.at("Icon"), kId);
  EXPECT_EQ(fields.at("Exec"), "vaskel");
  // The window's class, as GTK takes it from the program's name (see the
  // started program's case): how a desktop finds the window's entry.
  EXPECT_EQ(fields.at("StartupWMClass"), "vaskel");
  EXPECT_TRUE(fs::exists(root() / "usr/bin/vaskel"));
  EXPECT_EQ(fields.at("Categories"), "Audio;AudioVideo;");

  const std::string component = file_text(metainfo);
  EXPECT_NE(component.find("<id>" + kId + "</id>"), std::string::npos);
  EXPECT_NE(component.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
            std::string::npos);
}

TEST_F(DebianPackage, InstallsTheIconAtEverySizeWhereTheIconThemeFindsItsName) {
  VASKEL_REQUIRE_GTK();
  GtkIconTheme* theme = gtk_icon_theme_new();
  const std::string icons = (root() / "usr/share/icons").string();
  const gchar* search_path[] = {icons.c_str(), "/usr/share/icons"};
  gtk_icon_theme_set_search_path(theme, search_path, 2);
  for (const int size : icon_sizes()) {
    SCOPED_TRACE(size);
    const fs::path installed = root() / icon_folder(size) / (kId + ".png");
    const std::string png = file_text(installed);
    EXPECT_EQ(png, file_text(fs::path(VASKEL_SOURCE_DIR) / "icons" /
                             ("icon-" + std::to_string(size) + ".png")));
    EXPECT_EQ(png_size(png), std::make_pair(size, size));
    GtkIconInfo* found =
        gtk_icon_theme_lookup_icon(theme, kId.c_str(), size, GTK_ICON_LOOKUP_NO_SVG);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(fs::path(gtk_icon_info_get_filename(found)), installed);
    g_object_unref(found);
  }
  g_object_unref(theme);
}

TEST_F(DebianPackage, InstallsTheSameFilesUnderAnyPrefix) {
  testing::TempDir prefix;
  const Ran installed = run(quoted(VASKEL_CMAKE_COMMAND) + " --install " + quoted(VASKEL_BINARY_DIR) +
                            " --prefix " + quoted(prefix.path().string()));
  ASSERT_EQ(installed.status, 0) << installed.output;
  const auto relative_files = [](const fs::path& top) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (!entry.is_directory()) files.insert(fs::relative(entry.path(), top).string());
    }
    return files;
  };
  EXPECT_EQ(relative_files(prefix.path()), relative_files(root() / "usr"));
}

// Whether some file under `folder` holds `text`, in UTF-8 or UTF-16.
bool some_file_holds(const fs::path& folder, const std::string& text) {
  std::string wide;
  for (const char c : text) wide += std::string{c, '\0'};
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::string content = file_text(it->path());
    if (content.find(text) != std::string::npos || content.find(wide) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The unpacked program runs from its root: its window opens with its icon,
// and its page, embedded in the program, runs and calls a command: a first
// start with an installation language stores that language.
TEST_F(DebianPackage, StartsFromTheUnpackedRootWithItsWindowAndItsPage) {
  VASKEL_REQUIRE_GTK();
  testing::TempDir home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data / kId);
  std::ofstream(data / kId / "installer-language.txt") << "hu\n";
  const std::string program = (root() / "usr/bin/vaskel").string();
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", ((root() / "usr/share").string() + ":/usr/share").c_str(), 1);
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }

  const std::string window = testing::visible_window(
      "--pid " + std::to_string(child) + " --name '^Vaskel$'", std::chrono::seconds(30));
  EXPECT_FALSE(window.empty()) << "no Vaskel window appeared";
  if (!window.empty()) {
    EXPECT_NE(testing::output_of("xprop -id " + window + " _NET_WM_ICON")
                  .find("_NET_WM_ICON(CARDINAL)"),
              std::string::npos);
    // The desktop entry's StartupWMClass names the first of the two.
    EXPECT_EQ(trimmed(testing::output_of("xprop -id " + window + " WM_CLASS")),
              "WM_CLASS(STRING) = \"vaskel\", \"Vaskel\"");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool stored = false;
  while (!(stored = some_file_holds(data / kId / "webview", "vaskel-language")) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(stored) << "the page stored no language";
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended";
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vaskel

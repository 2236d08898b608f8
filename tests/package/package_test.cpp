// The Debian package as a user gets it: its control fields, its files and
// dependencies, and the program started from a throw-away root that the
// package was unpacked into, with its window and its page.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/product.hpp"
#include "package/debian_package.hpp"
#include "shell/gtk_session.hpp"
#include "shell/x_windows.hpp"
#include "support/temp_dir.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDesktopId(app::kDesktopIdentifier);
// The per-user folder of every version so far: users' language files and
// the page's stored language lie in it, so no version may look elsewhere.
const std::string kDataFolder = "org.vaskel.EnginePlaylistEditor.App";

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

TEST_F(DebianPackage, HoldsTheTwoProgramsTheirDocumentsAndTheDesktopFilesOnly) {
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
      {"./usr/share/man/man1/vaskel.1.gz", "-rw-r--r-- root/root"},
      {"./usr/share/man/man1/vaskel-invoke.1.gz", "-rw-r--r-- root/root"},
      {"./usr/share/doc/vaskel/copyright", "-rw-r--r-- root/root"},
      {"./usr/share/doc/vaskel/changelog.gz", "-rw-r--r-- root/root"},
      {"./usr/share/applications/" + kDesktopId + ".desktop", "-rw-r--r-- root/root"},
      {"./usr/share/metainfo/" + kDesktopId + ".metainfo.xml", "-rw-r--r-- root/root"},
  };
  for (const int size : icon_sizes()) {
    expected["./" + icon_folder(size) + "/" + kDesktopId + ".png"] =
        "-rw-r--r-- root/root";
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
  // Loaded by the update check when it runs, not linked.
  EXPECT_FALSE(libraries.contains("libcurl.so.4"));
  EXPECT_TRUE(packages.contains("libcurl4")) << depends;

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

TEST_F(DebianPackage, InstallsTheSameFilesUnderAnyPrefix) {
  TempDir prefix;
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

// Made again once the clock has moved on, the package is the same byte for
// byte: every time in it is the commit's, none the clock's.
TEST_F(DebianPackage, IsTheSameByteForByteWhenMadeAgainFromTheSameCommit) {
  const auto first_made = fs::last_write_time(deb());
  while (fs::file_time_type::clock::now() < first_made + std::chrono::seconds(2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  TempDir again;
  fs::path second;
  ASSERT_EQ(make_package(again.path(), second), "");
  EXPECT_EQ(second.filename(), deb().filename());
  EXPECT_TRUE(file_text(second) == file_text(deb())) << "the two packagings differ";

  // The times of the files, folders and control members, as seconds.
  std::set<std::string> times;
  for (const std::string part : {"--fsys-tarfile", "--ctrl-tarfile"}) {
    const Ran listed = run("dpkg-deb " + part + " " + quoted(deb().string()) +
                           " | TZ=UTC tar -tv --full-time");
    ASSERT_EQ(listed.status, 0) << listed.output;
    const std::regex time(R"( ([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}) )");
    for (auto it = std::sregex_iterator(listed.output.begin(), listed.output.end(), time);
         it != std::sregex_iterator(); ++it) {
      times.insert((*it)[1]);
    }
  }
  const Ran commit = run("git -C " + quoted(VASKEL_SOURCE_DIR) + " log -1 --format=%ct");
  if (commit.status == 0) {  // a checkout of git; other sources take the changelog's
    const Ran commit_time = run("TZ=UTC date --date=@" + trimmed(commit.output) + " '+%F %T'");
    EXPECT_EQ(times, std::set<std::string>{trimmed(commit_time.output)});
  } else {
    EXPECT_EQ(times.size(), 1u);
  }
}

// No program names a folder of the machine that built it, not even in its
// debug information before the package strips it.
TEST_F(DebianPackage, ItsProgramsNameNoFolderOfTheBuild) {
  for (const std::string program : {"vaskel", "vaskel-invoke"}) {
    for (const fs::path& file :
         {fs::path(VASKEL_BINARY_DIR) / program, root() / "usr/bin" / program}) {
      SCOPED_TRACE(file);
      const std::string bytes = file_text(file);
      ASSERT_FALSE(bytes.empty());
      EXPECT_EQ(bytes.find(VASKEL_SOURCE_DIR), std::string::npos);
      EXPECT_EQ(bytes.find(VASKEL_BINARY_DIR), std::string::npos);
    }
  }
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
// start with an installation language, in the per-user folder that earlier
// versions used, stores that language there.
TEST_F(DebianPackage, StartsFromTheUnpackedRootWithItsWindowAndItsPage) {
  VASKEL_REQUIRE_GTK();
  TempDir home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data / kDataFolder);
  std::ofstream(data / kDataFolder / "installer-language.txt") << "hu\n";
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

  const std::string window = visible_window(
      "--pid " + std::to_string(child) + " --name '^Vaskel$'", std::chrono::seconds(30));
  EXPECT_FALSE(window.empty()) << "no Vaskel window appeared";
  if (!window.empty()) {
    EXPECT_NE(output_of("xprop -id " + window + " _NET_WM_ICON")
                  .find("_NET_WM_ICON(CARDINAL)"),
              std::string::npos);
    // The desktop entry's StartupWMClass names the first of the two.
    EXPECT_EQ(trimmed(output_of("xprop -id " + window + " WM_CLASS")),
              "WM_CLASS(STRING) = \"vaskel\", \"Vaskel\"");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool stored = false;
  while (!(stored = some_file_holds(data / kDataFolder / "webview", "vaskel-language")) &&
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
}  // namespace vaskel::testing

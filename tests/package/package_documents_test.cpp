// What Debian asks of a package beside its programs, checked by Debian's
// own tools: lintian, dpkg-parsechangelog, man.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/product.hpp"
#include "package/debian_package.hpp"

namespace vaskel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kDocuments = "usr/share/doc/vaskel";

std::string version() { return trimmed(file_text(fs::path(VASKEL_SOURCE_DIR) / "VERSION")); }

// The paragraphs of a control-style file, which blank lines separate.
std::vector<std::map<std::string, std::string>> paragraphs_of(const std::string& text) {
  std::vector<std::map<std::string, std::string>> paragraphs;
  std::istringstream lines(text);
  std::string line;
  std::string paragraph;
  while (std::getline(lines, line)) {
    if (trimmed(line).empty()) {
      if (!paragraph.empty()) paragraphs.push_back(fields_of(paragraph));
      paragraph.clear();
    } else {
      paragraph += line + "\n";
    }
  }
  if (!paragraph.empty()) paragraphs.push_back(fields_of(paragraph));
  return paragraphs;
}

// The license names of a License field's first line: "ISC and Expat".
std::set<std::string> license_names(const std::string& field) {
  std::set<std::string> names;
  std::istringstream words(field.substr(0, field.find('\n')));
  std::string word;
  while (words >> word) {
    if (word != "and" && word != "or") names.insert(word);
  }
  return names;
}

// Nor the notes that the programs lack Debian's hardening (fortified libc
// calls, relocations bound at start).
TEST_F(DebianPackage, PassesLintianWithoutErrorsOrWarnings) {
  const Ran lintian = run("lintian --display-info --tag-display-limit 0 " + quoted(deb().string()));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  std::istringstream lines(lintian.output);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
    EXPECT_FALSE(line.starts_with("I: ") && line.find(": hardening-") != std::string::npos) << line;
  }
}

// Every package of the page's runtime, which the build bundles into the
// program, is named with its license; so is the program's own code.
TEST_F(DebianPackage, CarriesAMachineReadableCopyrightOfEveryBundledPackage) {
  const auto paragraphs = paragraphs_of(file_text(root() / kDocuments / "copyright"));
  ASSERT_FALSE(paragraphs.empty());
  EXPECT_EQ(paragraphs.front().at("Format"),
            "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  EXPECT_EQ(paragraphs.front().at("Upstream-Name"), "Vaskel");

  std::map<std::string, std::set<std::string>> licenses_of_files;  // pattern -> names
  std::set<std::string> texts;  // licenses whose text a stand-alone paragraph gives
  for (const auto& paragraph : paragraphs) {
    if (paragraph.contains("Files")) {
      ASSERT_TRUE(paragraph.contains("Copyright")) << paragraph.at("Files");
      ASSERT_TRUE(paragraph.contains("License")) << paragraph.at("Files");
      std::istringstream patterns(paragraph.at("Files"));
      std::string pattern;
      while (patterns >> pattern)
        licenses_of_files[pattern] = license_names(paragraph.at("License"));
    } else if (paragraph.contains("License")) {
      texts.insert(trimmed(paragraph.at("License").substr(0, paragraph.at("License").find('\n'))));
    }
  }
  EXPECT_TRUE(licenses_of_files.contains("*"));
  for (const auto& [pattern, names] : licenses_of_files) {
    for (const std::string& name : names) {
      if (name == "proprietary") continue;  // the text is in the paragraph itself
      EXPECT_TRUE(texts.contains(name)) << name << " of " << pattern;
    }
  }

  // Debian's names for the licenses npm states.
  const std::map<std::string, std::string> debian_names = {{"MIT", "Expat"}, {"ISC", "ISC"}};
  const auto lock =
      nlohmann::json::parse(file_text(fs::path(VASKEL_SOURCE_DIR) / "ui/package-lock.json"));
  int bundled = 0;
  for (const auto& [path, package] : lock.at("packages").items()) {
    if (path.empty() || package.value("dev", false) || package.value("devOptional", false))
      continue;
    SCOPED_TRACE(path);
    ++bundled;
    const std::string pattern = "ui/" + path + "/*";
    ASSERT_TRUE(licenses_of_files.contains(pattern)) << "no Files paragraph for it";
    const std::string npm_license = package.at("license");
    ASSERT_TRUE(debian_names.contains(npm_license)) << npm_license;
    EXPECT_TRUE(licenses_of_files.at(pattern).contains(debian_names.at(npm_license)));
  }
  EXPECT_GE(bundled, 4);  // react, react-dom, its scheduler, lucide-react
}

std::string changelog_field(const fs::path& changelog, const std::string& field) {
  return trimmed(
      run("dpkg-parsechangelog -l " + quoted(changelog.string()) + " -S " + field).output);
}

// The release the package is, in its changelog, its metainfo and its
// manual pages alike.
TEST_F(DebianPackage, CarriesTheChangelogOfItsVersionSignedByItsMaintainer) {
  TempDir scratch;
  const fs::path changelog = scratch.path() / "changelog";
  const Ran unpacked = run("gzip -dc " + quoted((root() / kDocuments / "changelog.gz").string()) +
                           " > " + quoted(changelog.string()));
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  EXPECT_EQ(changelog_field(changelog, "Source"), "vaskel");
  EXPECT_EQ(changelog_field(changelog, "Version"), version());
  EXPECT_EQ(changelog_field(changelog, "Maintainer"), VASKEL_PACKAGE_MAINTAINER);

  const std::string date = trimmed(
      run("date --utc --date=@" + changelog_field(changelog, "Timestamp") + " +%Y-%m-%d").output);
  const std::string metainfo = file_text(root() / "usr/share/metainfo" /
                                         (std::string(app::kDesktopIdentifier) + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<release version=\"" + version() + "\" date=\"" + date + "\"/>"),
            std::string::npos)
      << metainfo;
  for (const std::string program : {"vaskel", "vaskel-invoke"}) {
    const Ran page =
        run("gzip -dc " + quoted((root() / "usr/share/man/man1" / (program + ".1.gz")).string()));
    EXPECT_NE(page.output.find("\"" + date + "\" \"Vaskel " + version() + "\""), std::string::npos)
        << page.output;
  }
}

// As `man vaskel` finds and shows them once installed: the unpacked root's
// pages, rendered at a terminal's width with man's warnings on.
TEST_F(DebianPackage, InstallsManualPagesThatManFindsAndRendersWithoutWarnings) {
  const std::string manpath = "MANPATH=" + quoted((root() / "usr/share/man").string()) + " ";
  for (const std::string program : {"vaskel", "vaskel-invoke"}) {
    SCOPED_TRACE(program);
    const fs::path page = root() / "usr/share/man/man1" / (program + ".1.gz");
    const Ran found = run(manpath + "man -w " + program);
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_EQ(trimmed(found.output), page.string());

    const Ran warnings =
        run(manpath + "MANWIDTH=80 man --warnings -l " + quoted(page.string()) + " > /dev/null");
    EXPECT_EQ(warnings.status, 0) << warnings.output;
    EXPECT_EQ(warnings.output, "");
    const Ran shown = run(manpath + "MANWIDTH=80 man " + program);
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("NAME\n       " + program + " "), std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("SYNOPSIS\n       " + program), std::string::npos) << shown.output;
  }
}

// Option and command names are typed as printed, so man breaks
// no word across lines at any terminal width, which it marks with U+2010.
TEST_F(DebianPackage, ManualPagesBreakNoWordAtAnyWidth) {
  for (const std::string program : {"vaskel", "vaskel-invoke"}) {
    const fs::path page = root() / "usr/share/man/man1" / (program + ".1.gz");
    for (const int width : {30, 45, 60, 80, 100}) {
      SCOPED_TRACE(program + " at " + std::to_string(width));
      const Ran shown =
          run("MANWIDTH=" + std::to_string(width) + " man -l " + quoted(page.string()));
      ASSERT_EQ(shown.status, 0) << shown.output;
      EXPECT_EQ(shown.output.find("\u2010\n"), std::string::npos) << shown.output;
    }
  }
}

}  // namespace
}  // namespace vaskel::testing

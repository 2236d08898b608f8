// The Debian package as a user gets it: built by CPack from this build tree
// once for all the cases of DebianPackage (building it is the slow part)
// and unpacked into a throw-away root; and the readers the cases share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace vaskel::testing {

struct Ran {
  int status = -1;
  std::string output;  // standard output and error
};

// `text` as one word of a shell command.
std::string quoted(const std::string& text);
Ran run(const std::string& command);
std::string trimmed(std::string text);
std::string file_text(const std::filesystem::path& path);

// "Field<separator>value" lines; a line that begins with a blank continues
// a value.
std::map<std::string, std::string> fields_of(const std::string& text, char separator = ':');

// The sizes of the build's icons, icon-<n>.png: every size the program has.
std::vector<int> icon_sizes();
std::filesystem::path built_icon(int size);
std::string icon_folder(int size);  // below the unpacked root

// Packages the build tree into `out` as scripts/package does, and sets
// `deb` to the package made; the failure, or empty.
std::string make_package(const std::filesystem::path& out, std::filesystem::path& deb);

struct BuiltPackage {
  TempDir folder;
  std::filesystem::path deb;
  std::filesystem::path root;  // where the package was unpacked
  std::string failure;
};

class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override { ASSERT_EQ(built_->failure, ""); }

  static const std::filesystem::path& deb() { return built_->deb; }
  static const std::filesystem::path& root() { return built_->root; }
  static std::map<std::string, std::string> control();

 private:
  static BuiltPackage* built_;
};

}  // namespace vaskel::testing

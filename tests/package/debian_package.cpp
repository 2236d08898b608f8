/*
 * Runs packaging tools through the shell and turns their output into values that tests can
 * compare. Every path put into a command passes through quoted, and run hands back the exit status
 * with the captured text. The suite's set-up builds the package, then unpacks it, stopping at the
 * first step that fails. It stores the failure text in the shared built_ instead of asserting, and
 * SetUp then fails each case with that text.
 */
#include "package/debian_package.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace vaskel::testing {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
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
  // A command ended by a signal has no exit code and gives -1, the same as a pipe that never
  // opened.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Without this return, a blank text would make substr throw, as its start would be npos.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> fields_of(const std::string& text, char separator) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) {
    // The continuation keeps its leading space. Before any field has been seen there is nothing to
    // continue, so the line is tried as a field.
    if (!line.empty() && line.front() == ' ' && !last.empty()) {
      fields[last] += "\n" + line;
    } else if (const auto colon = line.find(separator); colon != std::string::npos) {
      // Only the first separator splits, so a value such as a URL keeps its own colons.
      last = line.substr(0, colon);
      fields[last] = trimmed(line.substr(colon + 1));
    }
  }
  return fields;
}

std::vector<int> icon_sizes() {
  std::vector<int> sizes;
  const std::regex name("icon-([0-9]+)\\.png");
  for (const auto& entry : fs::directory_iterator(VASKEL_ICON_DIR)) {
    std::smatch match;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, match, name)) sizes.push_back(std::stoi(match[1]));
  }
  // Directory order is unspecified; sorting as numbers puts 16 before 128.
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

fs::path built_icon(int size) {
  return fs::path(VASKEL_ICON_DIR) / ("icon-" + std::to_string(size) + ".png");
}

std::string icon_folder(int size) {
  return "usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
}

BuiltPackage* DebianPackage::built_ = nullptr;

std::string make_package(const fs::path& out, fs::path& deb) {
  const Ran cpack = run(quoted(VASKEL_CPACK_COMMAND) + " -G DEB --config " +
                        quoted(std::string(VASKEL_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
                        quoted(out.string()));
  if (cpack.status != 0) return "cpack failed:\n" + cpack.output;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  // The loop leaves deb untouched when nothing matches, so this check relies on the caller passing
  // an empty path.
  return deb.empty() ? "cpack made no .deb:\n" + cpack.output : "";
}

void DebianPackage::SetUpTestSuite() {
  built_ = new BuiltPackage;
  built_->failure = make_package(built_->folder.path() / "out", built_->deb);
  if (!built_->failure.empty()) return;
  built_->root = built_->folder.path() / "root";
  const Ran unpacked =
      run("dpkg -x " + quoted(built_->deb.string()) + " " + quoted(built_->root.string()));
  if (unpacked.status != 0) built_->failure = "dpkg -x failed:\n" + unpacked.output;
}

void DebianPackage::TearDownTestSuite() {
  delete built_;
  built_ = nullptr;
}

std::map<std::string, std::string> DebianPackage::control() {
  return fields_of(run("dpkg-deb -f " + quoted(deb().string())).output);
}

}  // namespace vaskel::testing

/*
 * Gives the archive tests a count of open descriptors and a judgement by the system's unzip,
 * independent of the code under test. Both unzip helpers build a quoted command line and pass it
 * to run_command, which collects the output and the exit status.
 */
#include "backup/archive_test_support.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace vaskel::backup::testing_support {

namespace {

// Single-quoted for the shell; the test paths hold no single quote.
std::string shell_quoted(const std::string& text) {
  if (text.find('\'') != std::string::npos) throw std::runtime_error("cannot quote " + text);
  return "'" + text + "'";
}

}  // namespace

std::size_t open_descriptors() {
  namespace fs = std::filesystem;
  // The iterator's own descriptor on the folder may be counted too, but equally in each call, so
  // compare two counts and do not rely on one alone.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

CommandOutput run_command(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  CommandOutput result;
  char buffer[4096];
  // Appends by count and not as a C string, so zero bytes in an extracted entry survive.
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, count);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

CommandOutput test_with_unzip(const std::filesystem::path& archive) {
  return run_command("unzip -t " + shell_quoted(archive.string()) + " 2>&1");
}

std::string extract_with_unzip(const std::filesystem::path& archive, const std::string& entry) {
  // unzip reads names as patterns: brackets and the like are escaped.
  std::string pattern;
  for (char c : entry) {
    if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') pattern += '\\';
    pattern += c;
  }
  const CommandOutput extracted = run_command("unzip -p " + shell_quoted(archive.string()) + " " + shell_quoted(pattern));
  if (extracted.status != 0) throw std::runtime_error("unzip -p failed: " + extracted.output);
  return extracted.output;
}

}  // namespace vaskel::backup::testing_support

/*
 * Plants a shell script that leaves one file per run, named by its process id, and turns those
 * files back into argument lists. The constructor sets up the script and the folder it writes to,
 * and runs() polls that folder. A file's final name marks a complete record, so names still ending
 * in .part are passed over.
 */
#include "support/recording_program.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace vaskel::testing {

namespace fs = std::filesystem;

namespace {

// Each run writes its arguments NUL-terminated into a file of its own, under
// a temporary name first, so that a reader never sees half a record.
constexpr std::string_view kScript =
    "#!/bin/sh\n"
    "runs=\"$(dirname \"$0\")/../runs\"\n"
    "printf '%s\\0' \"$@\" > \"$runs/$$.part\" && mv \"$runs/$$.part\" \"$runs/$$\"\n";

std::vector<std::string> read_record(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Each NUL ends an argument, so empty ones survive: the bytes a, NUL, NUL, b, NUL give "a", ""
  // and "b".
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    arguments.push_back(bytes.substr(start, end - start));
  }
  return arguments;
}

}  // namespace

RecordingProgram::RecordingProgram(std::string_view name) {
  fs::create_directory(folder());
  // The script reaches this folder as ../runs from its own, and its redirection fails unless the
  // folder exists.
  fs::create_directory(dir_.path() / "runs");
  const fs::path program = folder() / name;
  std::ofstream(program, std::ios::binary) << kScript;
  fs::permissions(program, fs::perms::owner_all);
}

std::string RecordingProgram::path_with_program() const {
  // The old PATH stays behind the folder because the script itself needs dirname and mv.
  const char* path = std::getenv("PATH");
  return folder().string() + ":" + (path ? path : "/usr/bin:/bin");
}

std::vector<std::vector<std::string>> RecordingProgram::runs(std::size_t count,
                                                             std::chrono::seconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    std::vector<std::vector<std::string>> found;
    for (const auto& entry : fs::directory_iterator(dir_.path() / "runs")) {
      if (entry.path().extension() != ".part") found.push_back(read_record(entry.path()));
    }
    // After a timeout the list may be shorter than count, so the caller must check its size.
    if (found.size() >= count || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace vaskel::testing

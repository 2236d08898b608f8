#include "app/installation_language.hpp"

#include <array>
#include <fstream>
#include <string_view>

#include "common/text.hpp"

namespace vaskel::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "installer-language.txt";
constexpr std::array<std::string_view, 9> kAcceptedCodes = {"sk", "en", "de", "fr", "it",
                                                            "es", "pl", "cs", "hu"};

// The whole file, or none when it cannot be opened or read to its end.
// istream::read turns a failing read (a folder opens, then fails with
// EISDIR) into badbit, where an istreambuf_iterator would throw.
std::optional<std::string> read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content;
  std::array<char, 4096> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    content.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace

std::optional<std::string> get_installation_language(const AppHandle& app) {
  const auto folder = app.data_folder();
  if (!folder) return std::nullopt;
  const auto content = read_whole_file(*folder / kFileName);
  if (!content || !is_valid_utf8(*content)) return std::nullopt;
  // A byte-order mark is not white space: a file that starts with one is
  // refused as five bytes long.
  const std::string code = ascii_lower(trim_white_space(*content));
  for (std::string_view accepted : kAcceptedCodes) {
    if (code == accepted) return code;
  }
  return std::nullopt;
}

}  // namespace vaskel::app

#include "library/resolved_files.hpp"

namespace vaskel::library {

ResolvedFiles::ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  for (const auto& [text, file] : pairs) emplace(text, file);
}

void ResolvedFiles::reserve(std::size_t pairs) {
  texts_.reserve(pairs);
  file_begin_.reserve(pairs + 1);
}

void ResolvedFiles::emplace(std::string_view path_text, std::string_view file) {
  if (!texts_.add(path_text).second) return;
  files_.append(file);
  file_begin_.push_back(static_cast<std::uint32_t>(files_.size()));
}

std::optional<std::string_view> ResolvedFiles::find(std::string_view path_text) const {
  const auto number = texts_.find(path_text);
  if (!number) return std::nullopt;
  return file(*number);
}

bool ResolvedFiles::operator==(const ResolvedFiles& other) const {
  if (size() != other.size()) return false;
  for (std::uint32_t number = 0; number < size(); ++number) {
    if (other.find(texts_.text(number)) != file(number)) return false;
  }
  return true;
}

}  // namespace vaskel::library

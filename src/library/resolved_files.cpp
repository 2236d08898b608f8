#include "library/resolved_files.hpp"

namespace vaskel::library {

ResolvedFiles::ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  for (const auto& [text, file] : pairs) emplace(text, file);
}

ResolvedFiles::ResolvedFiles(TextNumbers texts, std::vector<std::optional<std::string>> files)
    : texts_(std::move(texts)) {
  file_begin_.reserve(texts_.size() + 1);
  for (std::uint32_t number = 0; number < texts_.size(); ++number) {
    if (std::optional<std::string>& file = files[number]; file && !file->empty()) {
      files_.append(*file);
      ++pairs_;
      file = std::nullopt;
    }
    file_begin_.push_back(static_cast<std::uint32_t>(files_.size()));
  }
}

void ResolvedFiles::reserve(std::size_t pairs) {
  texts_.reserve(pairs);
  file_begin_.reserve(pairs + 1);
}

void ResolvedFiles::emplace(std::string_view path_text, std::string_view file) {
  if (file.empty() || !texts_.add(path_text).second) return;
  files_.append(file);
  file_begin_.push_back(static_cast<std::uint32_t>(files_.size()));
  ++pairs_;
}

std::optional<std::string_view> ResolvedFiles::find(std::string_view path_text) const {
  const auto number = texts_.find(path_text);
  if (!number || file(*number).empty()) return std::nullopt;
  return file(*number);
}

bool ResolvedFiles::operator==(const ResolvedFiles& other) const {
  if (size() != other.size()) return false;
  for (std::uint32_t number = 0; number < texts_.size(); ++number) {
    if (!file(number).empty() && other.find(texts_.text(number)) != file(number)) return false;
  }
  return true;
}

}  // namespace vaskel::library

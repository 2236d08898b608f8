#include "library/resolved_files.hpp"

namespace vaskel::library {

void NumberedFiles::add(std::string_view file) {
  bytes_.append(file);
  begin_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void NumberedFiles::append(const NumberedFiles& other) {
  const auto base = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(other.bytes_);
  for (std::size_t end = 1; end < other.begin_.size(); ++end) begin_.push_back(base + other.begin_[end]);
}

void NumberedFiles::clear() {
  bytes_.clear();
  begin_.resize(1);
}

void NumberedFiles::shrink_to_fit() {
  bytes_.shrink_to_fit();
  begin_.shrink_to_fit();
}

ResolvedFiles::ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  for (const auto& [text, file] : pairs) emplace(text, file);
}

// Kept for the rest of the preview while the matcher's tables are made:
// what growing left over goes back first.
ResolvedFiles::ResolvedFiles(TextNumbers texts, NumberedFiles files) : texts_(std::move(texts)), files_(std::move(files)) {
  texts_.shrink_to_fit();
  files_.shrink_to_fit();
  for (std::uint32_t number = 0; number < files_.size(); ++number) pairs_ += !files_.file(number).empty();
}

void ResolvedFiles::emplace(std::string_view path_text, std::string_view file) {
  if (file.empty() || !texts_.add(path_text).second) return;
  files_.add(file);
  ++pairs_;
}

std::optional<std::string_view> ResolvedFiles::find(std::string_view path_text) const {
  const auto number = texts_.find(path_text);
  if (!number || files_.file(*number).empty()) return std::nullopt;
  return files_.file(*number);
}

bool ResolvedFiles::operator==(const ResolvedFiles& other) const {
  if (size() != other.size()) return false;
  for (std::uint32_t number = 0; number < texts_.size(); ++number) {
    const std::string_view file = files_.file(number);
    if (!file.empty() && other.find(texts_.text(number)) != file) return false;
  }
  return true;
}

}  // namespace vaskel::library

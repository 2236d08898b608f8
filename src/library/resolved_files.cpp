#include "library/resolved_files.hpp"

#include <vector>

namespace vaskel::library {

namespace {

// Where a relative text's '\' is read as '/', the name after either:
// looked for from the end, a byte at a time, since a name is short and
// find_last_of searches its set of two for every byte.
std::string_view last_part(std::string_view path_text) {
  std::size_t name = path_text.size();
  while (name > 0 && path_text[name - 1] != '/' && path_text[name - 1] != '\\') --name;
  return path_text.substr(name);
}

}  // namespace

void NumberedFiles::add(std::string_view path_text, std::string_view file) {
  File& kept = files_.emplace_back();
  if (file.empty()) return;
  const std::size_t name = file.rfind('/') + 1;
  kept.folder = folder_number(file.substr(0, name));
  if (file.substr(name) != last_part(path_text)) kept.name = names_.add(file.substr(name)).first;
}

std::uint32_t NumberedFiles::folder_number(std::string_view folder) {
  if (last_folder_ == kNone || folders_.text(last_folder_) != folder) last_folder_ = folders_.add(folder).first;
  return last_folder_;
}

void NumberedFiles::append(const NumberedFiles& other) {
  // Each of the other's folders is numbered here once, in the order it
  // numbered them, rather than once per file.
  std::vector<std::uint32_t> folders(other.folders_.size());
  for (std::uint32_t folder = 0; folder < folders.size(); ++folder) {
    folders[folder] = folders_.add(other.folders_.text(folder)).first;
  }
  for (const File& file : other.files_) {
    File& kept = files_.emplace_back();
    if (file.folder == kNone) continue;
    kept.folder = folders[file.folder];
    if (file.name != kNone) kept.name = names_.add(other.names_.text(file.name)).first;
  }
}

void NumberedFiles::clear() {
  files_.clear();
  folders_ = TextNumbers();
  names_ = TextNumbers();
  last_folder_ = kNone;
}

void NumberedFiles::shrink_to_fit() {
  files_.shrink_to_fit();
  folders_.shrink_to_fit();
  names_.shrink_to_fit();
}

std::string NumberedFiles::file(std::uint32_t number, std::string_view path_text) const {
  const File& file = files_[number];
  if (file.folder == kNone) return {};
  std::string joined(folders_.text(file.folder));
  joined += file.name == kNone ? last_part(path_text) : names_.text(file.name);
  return joined;
}

ResolvedFiles::ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  for (const auto& [text, file] : pairs) emplace(text, file);
}

// Kept for the rest of the preview while the matcher's tables are made:
// what growing left over goes back first.
ResolvedFiles::ResolvedFiles(std::shared_ptr<TextNumbers> texts, NumberedFiles files)
    : texts_(std::move(texts)), files_(std::move(files)) {
  texts_->shrink_to_fit();
  files_.shrink_to_fit();
  for (std::uint32_t number = 0; number < files_.size(); ++number) pairs_ += files_.has_file(number);
}

void ResolvedFiles::emplace(std::string_view path_text, std::string_view file) {
  if (file.empty() || !texts_->add(path_text).second) return;
  files_.add(path_text, file);
  ++pairs_;
}

std::optional<std::string> ResolvedFiles::find(std::string_view path_text) const {
  const auto number = texts_->find(path_text);
  if (!number || !files_.has_file(*number)) return std::nullopt;
  return files_.file(*number, path_text);
}

bool ResolvedFiles::operator==(const ResolvedFiles& other) const {
  if (size() != other.size()) return false;
  for (std::uint32_t number = 0; number < texts_->size(); ++number) {
    if (!files_.has_file(number)) continue;
    const std::string_view text = texts_->text(number);
    if (other.find(text) != files_.file(number, text)) return false;
  }
  return true;
}

}  // namespace vaskel::library

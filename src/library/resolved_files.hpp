// Path text as stored to the canonical path of the audio file it names:
// the catalog resolves every path text once, and the metadata stage looks
// the shown ones up again. The path texts are the catalog's own, which its
// tracks view, and a file is its folder's number and, unless it is the
// last part of its path text, its name: a map of two strings a pair costs
// about 240 bytes a track, this a few beside the path text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/text_numbers.hpp"

namespace vaskel::library {

// The audio files of numbered path texts, in the texts' order: a
// catalog's helpers find them a chunk at a time, and a string per file
// made on a helper and freed on another thread left its room in the
// helper's arena for the rest of the preview.
class NumberedFiles {
 public:
  // The file that `path_text`, the next number's, names; an empty one
  // stands for none, as no canonical path is empty.
  void add(std::string_view path_text, std::string_view file);
  void append(const NumberedFiles& other);
  void clear();
  // Gives back the room left by growing.
  void shrink_to_fit();

  std::size_t size() const { return files_.size(); }
  bool has_file(std::uint32_t number) const { return files_[number].folder != kNone; }
  // The file of the number, whose path text is given again; empty for none.
  std::string file(std::uint32_t number, std::string_view path_text) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct File {
    std::uint32_t folder = kNone;    // its number in folders_, with the last '/'
    std::uint32_t name = kNone;      // its number in names_, kNone for the last part of the path text
  };
  // Most files lie in the folder of the file before them.
  std::uint32_t folder_number(std::string_view folder);

  std::vector<File> files_;
  TextNumbers folders_, names_;
  std::uint32_t last_folder_ = kNone;  // the folder of the last file added
};

class ResolvedFiles {
 public:
  ResolvedFiles() = default;
  ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs);
  // The texts met, numbered, with the file of each number: the texts are
  // kept as they are rather than numbered again, and shared with whatever
  // views them.
  ResolvedFiles(std::shared_ptr<TextNumbers> texts, NumberedFiles files);

  // Keeps the pair unless the path text has one already (or the file is
  // empty, as no canonical path is). The texts only grow: whatever viewed
  // them still does.
  void emplace(std::string_view path_text, std::string_view file);
  // The file of the path text.
  std::optional<std::string> find(std::string_view path_text) const;
  std::size_t size() const { return pairs_; }

  // The same pairs, whatever their order.
  bool operator==(const ResolvedFiles& other) const;

 private:
  std::shared_ptr<TextNumbers> texts_ = std::make_shared<TextNumbers>();
  NumberedFiles files_;    // by the path text's number
  std::size_t pairs_ = 0;  // the texts with a file
};

}  // namespace vaskel::library

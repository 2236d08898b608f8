// Path text as stored to the canonical path of the audio file it names:
// the catalog resolves every path text once, and the metadata stage looks
// the shown ones up again. The texts and the files lie in two buffers: a
// map of two strings a pair costs about 240 bytes a track, this about 150,
// most of it the texts themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/text_numbers.hpp"

namespace vaskel::library {

class ResolvedFiles {
 public:
  ResolvedFiles() = default;
  ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs);
  // The texts met, numbered, with the file of each number (none for a text
  // that named no audio file): the texts are kept as they are rather than
  // numbered again.
  ResolvedFiles(TextNumbers texts, std::vector<std::optional<std::string>> files);

  void reserve(std::size_t pairs);
  // Keeps the pair unless the path text has one already (or the file is
  // empty, as no canonical path is).
  void emplace(std::string_view path_text, std::string_view file);
  // The file of the path text; valid while this lives unchanged.
  std::optional<std::string_view> find(std::string_view path_text) const;
  std::size_t size() const { return pairs_; }

  // The same pairs, whatever their order.
  bool operator==(const ResolvedFiles& other) const;

 private:
  // Empty for a text without a file: a file's canonical path never is.
  std::string_view file(std::uint32_t number) const {
    return std::string_view(files_).substr(file_begin_[number], file_begin_[number + 1] - file_begin_[number]);
  }

  TextNumbers texts_;
  std::string files_;                          // by the path text's number
  std::vector<std::uint32_t> file_begin_{0};  // of each file, and the end
  std::size_t pairs_ = 0;                      // the texts with a file
};

}  // namespace vaskel::library

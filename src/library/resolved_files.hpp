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

  void reserve(std::size_t pairs);
  // Keeps the pair unless the path text has one already.
  void emplace(std::string_view path_text, std::string_view file);
  // The file of the path text; valid while this lives unchanged.
  std::optional<std::string_view> find(std::string_view path_text) const;
  std::size_t size() const { return texts_.size(); }

  // The same pairs, whatever their order.
  bool operator==(const ResolvedFiles& other) const;

 private:
  std::string_view file(std::uint32_t number) const {
    return std::string_view(files_).substr(file_begin_[number], file_begin_[number + 1] - file_begin_[number]);
  }

  TextNumbers texts_;
  std::string files_;                          // by the path text's number
  std::vector<std::uint32_t> file_begin_{0};  // of each file, and the end
};

}  // namespace vaskel::library

// Path text as stored to the canonical path of the audio file it names:
// the catalog resolves every path text once, and the metadata stage looks
// the shown ones up again. The texts and the files lie in two buffers: a
// map of two strings a pair costs about 240 bytes a track, this about 100,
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

// The audio files of numbered path texts, in the texts' order, in one
// buffer: a catalog's helpers find them a chunk at a time, and a string
// per file made on a helper and freed on another thread left its room in
// the helper's arena for the rest of the preview.
class NumberedFiles {
 public:
  // The file of the next number; an empty one stands for none, as no
  // canonical path is empty.
  void add(std::string_view file);
  void append(const NumberedFiles& other);
  void clear();
  // Gives back the room left by growing.
  void shrink_to_fit();

  std::size_t size() const { return begin_.size() - 1; }
  // Empty when the text named no audio file; valid while this lives
  // unchanged.
  std::string_view file(std::uint32_t number) const {
    return std::string_view(bytes_).substr(begin_[number], begin_[number + 1] - begin_[number]);
  }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> begin_{0};  // of each file, and the end
};

class ResolvedFiles {
 public:
  ResolvedFiles() = default;
  ResolvedFiles(std::initializer_list<std::pair<std::string, std::string>> pairs);
  // The texts met, numbered, with the file of each number: the texts are
  // kept as they are rather than numbered again.
  ResolvedFiles(TextNumbers texts, NumberedFiles files);

  // Keeps the pair unless the path text has one already (or the file is
  // empty, as no canonical path is).
  void emplace(std::string_view path_text, std::string_view file);
  // The file of the path text; valid while this lives unchanged.
  std::optional<std::string_view> find(std::string_view path_text) const;
  std::size_t size() const { return pairs_; }

  // The same pairs, whatever their order.
  bool operator==(const ResolvedFiles& other) const;

 private:
  TextNumbers texts_;
  NumberedFiles files_;   // by the path text's number
  std::size_t pairs_ = 0;  // the texts with a file
};

}  // namespace vaskel::library

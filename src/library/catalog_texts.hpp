// The bytes of a catalog's texts, in blocks that never move, so that its
// tracks can view them: six strings of their own made a track about 390
// bytes, most of it string objects and the allocator's headers, and the
// artist, the album and the library's uuid are the same for many tracks.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vaskel::library {

class CatalogTexts {
 public:
  // A copy of the text, valid while this lives.
  std::string_view keep(std::string_view text);
  // The same, with one copy for all equal texts shared this way.
  std::string_view share(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // in the last block
  std::size_t left_ = 0;
  std::unordered_set<std::string_view> shared_;
};

// Keeps alive the texts that a track views, in whatever copy of the track:
// never part of what the track is, so equal whoever holds them.
struct TextsOwner {
  std::shared_ptr<const CatalogTexts> texts;
  bool operator==(const TextsOwner&) const { return true; }
};

}  // namespace vaskel::library

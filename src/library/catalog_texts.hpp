// The bytes of a catalog's texts, in blocks that never move, so that its
// tracks can view them: six strings of their own made a track about 390
// bytes, most of it string objects and the allocator's headers, and the
// artist, the album and the library's uuid are the same for many tracks.
// The path texts, numbered while the catalog is read, are held here too
// once it is read: the tracks view them there.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "library/text_blocks.hpp"
#include "library/text_numbers.hpp"

namespace vaskel::library {

class CatalogTexts {
 public:
  // A copy of the text, valid while this lives.
  std::string_view keep(std::string_view text) { return blocks_.view(blocks_.add(text)); }
  // The same, with one copy for all equal texts shared this way.
  std::string_view share(std::string_view text);
  // Texts viewed as this: they live as long.
  void hold(std::shared_ptr<const TextNumbers> texts) { held_ = std::move(texts); }

 private:
  TextBlocks blocks_;
  std::unordered_set<std::string_view> shared_;
  std::shared_ptr<const TextNumbers> held_;
};

// Keeps alive the texts that a track views, in whatever copy of the track:
// never part of what the track is, so equal whoever holds them.
struct TextsOwner {
  std::shared_ptr<const CatalogTexts> texts;
  bool operator==(const TextsOwner&) const { return true; }
};

}  // namespace vaskel::library

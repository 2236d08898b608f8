// The bytes of a catalog's texts, in blocks that never move, so that its
// tracks can view them: six strings of their own made a track about 390
// bytes, most of it string objects and the allocator's headers, and the
// artist, the album and the library's uuid are the same for many tracks.
// The path texts, numbered while the catalog is read, are held here too
// once it is read: the tracks view them there.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "library/text_blocks.hpp"
#include "library/text_numbers.hpp"

namespace vaskel::library {

class CatalogTexts {
 public:
  CatalogTexts() = default;
  CatalogTexts(const CatalogTexts&) = delete;
  CatalogTexts& operator=(const CatalogTexts&) = delete;

  // A copy of the text, valid while this lives.
  std::string_view keep(std::string_view text) { return blocks_.view(blocks_.add(text)); }
  // The same, with one copy for all equal texts shared this way.
  std::string_view share(std::string_view text);
  // Texts viewed as this: they live as long.
  void hold(std::shared_ptr<const TextNumbers> texts) { held_ = std::move(texts); }

 private:
  friend class TextsOwner;

  TextBlocks blocks_;
  std::unordered_set<std::string_view> shared_;
  std::shared_ptr<const TextNumbers> held_;
  std::atomic<std::size_t> owners_{1};  // of those made by TextsOwner::made
};

// Keeps alive the texts that a track views, in whatever copy of the track:
// never part of what the track is, so equal whoever holds them. The owners
// are counted in the texts, so that an owner is one pointer where a
// shared_ptr is two, in each of a catalog's many tracks. Copies may live on
// any thread.
class TextsOwner {
 public:
  TextsOwner() = default;
  // New texts, owned by this alone.
  static TextsOwner made() { return TextsOwner(new CatalogTexts); }
  TextsOwner(const TextsOwner& other) noexcept : texts_(other.texts_) {
    if (texts_ != nullptr) texts_->owners_.fetch_add(1, std::memory_order_relaxed);
  }
  TextsOwner(TextsOwner&& other) noexcept : texts_(std::exchange(other.texts_, nullptr)) {}
  TextsOwner& operator=(TextsOwner other) noexcept {
    std::swap(texts_, other.texts_);
    return *this;
  }
  ~TextsOwner() {
    if (texts_ != nullptr && texts_->owners_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete texts_;
  }

  CatalogTexts& operator*() const { return *texts_; }
  CatalogTexts* operator->() const { return texts_; }
  bool operator==(const TextsOwner&) const { return true; }

 private:
  explicit TextsOwner(CatalogTexts* texts) : texts_(texts) {}
  CatalogTexts* texts_ = nullptr;
};

}  // namespace vaskel::library

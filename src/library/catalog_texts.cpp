#include "library/catalog_texts.hpp"

#include <cstring>

namespace vaskel::library {

namespace {

// Large enough that the allocator's cost is nothing beside the texts; a
// text past a quarter of it (a long path) gets a block of its own, so that
// little of a block is left unused.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

}  // namespace

std::string_view CatalogTexts::keep(std::string_view text) {
  if (text.empty()) return {};
  char* copy = nullptr;
  if (text.size() > kBlockBytes / 4) {
    copy = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size())).get();
  } else {
    if (text.size() > left_) {
      free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlockBytes)).get();
      left_ = kBlockBytes;
    }
    copy = free_;
    free_ += text.size();
    left_ -= text.size();
  }
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

std::string_view CatalogTexts::share(std::string_view text) {
  if (const auto found = shared_.find(text); found != shared_.end()) return *found;
  const std::string_view copy = keep(text);
  if (!copy.empty()) shared_.insert(copy);
  return copy;
}

}  // namespace vaskel::library

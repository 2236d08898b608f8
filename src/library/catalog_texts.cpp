/*
 * Looks each text up before copying it, so that equal texts share one copy in the blocks.
 */
#include "library/catalog_texts.hpp"

namespace vaskel::library {

std::string_view CatalogTexts::share(std::string_view text) {
  if (const auto found = shared_.find(text); found != shared_.end()) return *found;
  const std::string_view copy = keep(text);
  if (!copy.empty()) shared_.insert(copy);
  return copy;
}

}  // namespace vaskel::library

// The page's three files, compiled into the program Brotli-compressed, with
// the hash sources that the content security policy grants its script.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::shell {

struct EmbeddedAsset {
  std::string_view path;                    // "/index.html", "/assets/index-….js"
  std::span<const unsigned char> compressed;  // Brotli
};

class EmbeddedAssetTable {
 public:
  EmbeddedAssetTable(std::vector<EmbeddedAsset> assets,
                     std::vector<std::string> script_hash_sources,
                     std::map<std::string, std::vector<std::string>, std::less<>> page_hash_sources);

  // The decompressed bytes of the asset at exactly `path`, or none.
  // Decompresses on every call; nothing is cached. Any thread.
  std::optional<std::string> get(std::string_view path) const;
  bool contains(std::string_view path) const;
  // Every asset with its compressed bytes, in build order.
  const std::vector<EmbeddedAsset>& list() const { return assets_; }
  // The script hash sources followed by the page's own ones (none when the
  // page has no entry).
  std::vector<std::string> hash_sources_for_page(std::string_view path) const;

 private:
  const EmbeddedAsset* find(std::string_view path) const;

  std::vector<EmbeddedAsset> assets_;
  std::vector<std::string> script_hash_sources_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_hash_sources_;
};

// Brotli-decodes `compressed`; none when the bytes are not a complete
// Brotli stream.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed);

}  // namespace vaskel::shell

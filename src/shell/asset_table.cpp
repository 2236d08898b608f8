/*
 * Looks up embedded assets by exact path and decompresses them on demand. The table owns its
 * lists, but each asset only views its path and compressed bytes, so that storage must outlive the
 * table. No method changes a member after construction, so lookups need no lock.
 */
#include "shell/asset_table.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <brotli/decode.h>

namespace vaskel::shell {

EmbeddedAssetTable::EmbeddedAssetTable(
    std::vector<EmbeddedAsset> assets, std::vector<std::string> script_hash_sources,
    std::map<std::string, std::vector<std::string>, std::less<>> page_hash_sources)
    : assets_(std::move(assets)),
      script_hash_sources_(std::move(script_hash_sources)),
      page_hash_sources_(std::move(page_hash_sources)) {}

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
  const auto found = std::find_if(assets_.begin(), assets_.end(),
                                  [&](const EmbeddedAsset& asset) { return asset.path == path; });
  // Points into assets_, so it stays valid only as long as the table itself does.
  return found == assets_.end() ? nullptr : &*found;
}

std::optional<std::string> EmbeddedAssetTable::get(std::string_view path) const {
  const EmbeddedAsset* asset = find(path);
  if (asset == nullptr) return std::nullopt;
  // A damaged stream gives none as well, just like an unknown path; contains() tells the two
  // apart.
  return brotli_decompress(asset->compressed);
}

bool EmbeddedAssetTable::contains(std::string_view path) const { return find(path) != nullptr; }

std::vector<std::string> EmbeddedAssetTable::hash_sources_for_page(std::string_view path) const {
  // Works on a copy, so one page's own sources never reach another page's list.
  std::vector<std::string> sources = script_hash_sources_;
  if (const auto page = page_hash_sources_.find(path); page != page_hash_sources_.end()) {
    sources.insert(sources.end(), page->second.begin(), page->second.end());
  }
  return sources;
}

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 64 * 1024> chunk;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  // Starts at this value only to enter the loop. A full chunk with output left repeats it: 150000
  // bytes come out as 65536, 65536 and 18928. The decoder advances next_in and available_in
  // itself, so they are set once, outside the loop.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // NEEDS_MORE_INPUT here means the stream was cut short.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

}  // namespace vaskel::shell

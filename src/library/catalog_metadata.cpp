#include "library/catalog_metadata.hpp"

#include <utility>

#include "library/catalog.hpp"
#include "library/connection_library_folder.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

Result<CatalogMetadata> CatalogMetadata::start(const Connection& connection,
                                               const ResolvedFiles* resolved_files,
                                               const ProgressSink& progress, std::uint64_t total) {
  const auto library_folder =
      connection_library_folder(connection, {kNoLibraryPathMessage, kInvalidLibraryPathMessage});
  if (!library_folder) return library_folder.error();
  progress(ProgressStage::Metadata, 0, total);
  auto context = resolve_media_root(*library_folder);
  if (!context) return fail(std::string(kNoMediaRootMessage));
  SoundSwitchIndex index = scan_soundswitch(*library_folder);
  return CatalogMetadata(std::move(*context), std::move(index), resolved_files, progress, total);
}

CatalogMetadata::CatalogMetadata(TrackFileContext context, SoundSwitchIndex index,
                                 const ResolvedFiles* resolved_files, const ProgressSink& progress,
                                 std::uint64_t total)
    : context_(std::move(context)),
      index_(std::move(index)),
      resolved_files_(resolved_files),
      progress_(&progress),
      total_(total) {}

SoundSwitchFlags CatalogMetadata::resolve_track_metadata(const std::string& path_text) {
  if (const auto known = cached(path_text)) return *known;
  const auto file = audio_file(path_text);
  const SoundSwitchFlags flags = file ? read_soundswitch_id_tag(index_, *file) : SoundSwitchFlags{};
  cache_.emplace(path_text, flags);
  (*progress_)(ProgressStage::Metadata, cache_.size(), total_);
  return flags;
}

std::optional<fs::path> CatalogMetadata::audio_file(const std::string& path_text) const {
  if (resolved_files_ != nullptr) {
    const auto resolved = resolved_files_->find(path_text);
    if (resolved != resolved_files_->end()) return resolved->second;
  }
  return resolve_track_path(context_, path_text);
}

std::optional<SoundSwitchFlags> CatalogMetadata::cached(const std::string& path_text) const {
  const auto known = cache_.find(path_text);
  if (known == cache_.end()) return std::nullopt;
  return known->second;
}

std::uint64_t CatalogMetadata::finish() {
  (*progress_)(ProgressStage::Metadata, cache_.size(), total_);
  return cache_.size();
}

}  // namespace vaskel::library

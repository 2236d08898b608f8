#include "library/catalog_metadata.hpp"

#include <utility>

#include "library/catalog.hpp"
#include "library/connection_library_folder.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

// Texts per batch of tag reads: fewer than for the catalog's file checks,
// since a preview shows only a few thousand and each read takes longer.
constexpr std::size_t kTextsPerBatch = 16;

}  // namespace

Result<CatalogMetadata> CatalogMetadata::start(const Connection& connection,
                                               const ResolvedFiles* resolved_files,
                                               const ProgressSink& progress, std::uint64_t total) {
  const auto library_folder =
      connection_library_folder(connection, {kNoLibraryPathMessage, kInvalidLibraryPathMessage});
  if (!library_folder) return library_folder.error();
  progress(ProgressStage::Metadata, 0, total);
  auto context = resolve_media_root(*library_folder);
  if (!context) return fail(std::string(kNoMediaRootMessage));
  auto source = std::make_unique<const FlagSource>(
      FlagSource{std::move(*context), scan_soundswitch(*library_folder), resolved_files});
  return CatalogMetadata(std::move(source), progress, total);
}

CatalogMetadata::CatalogMetadata(std::unique_ptr<const FlagSource> source, const ProgressSink& progress,
                                 std::uint64_t total)
    : source_(std::move(source)), progress_(&progress), total_(total) {}

void CatalogMetadata::read_ahead(std::vector<std::string> path_texts) {
  ahead_ = std::make_unique<detail::BatchedWork<SoundSwitchFlags>>(
      kTextsPerBatch, [source = source_.get()](const std::string& text) { return source->flags_of(text); });
  ahead_places_.reserve(path_texts.size());
  for (std::string& text : path_texts) {
    const detail::WorkPlace place = ahead_->add(text);
    ahead_places_.try_emplace(std::move(text), place);
  }
  ahead_->start_filled();
}

SoundSwitchFlags CatalogMetadata::resolve_track_metadata(const std::string& path_text) {
  if (const auto known = cached(path_text)) return *known;
  const auto ahead = ahead_places_.find(path_text);
  const SoundSwitchFlags flags = ahead != ahead_places_.end()
                                     ? ahead_->result(ahead->second)
                                     : source_->flags_of(path_text);
  cache_.emplace(path_text, flags);
  (*progress_)(ProgressStage::Metadata, cache_.size(), total_);
  return flags;
}

std::optional<fs::path> CatalogMetadata::FlagSource::audio_file(const std::string& path_text) const {
  if (resolved_files != nullptr) {
    if (const auto resolved = resolved_files->find(path_text)) return fs::path(*resolved);
  }
  return resolve_track_path(context, path_text);
}

SoundSwitchFlags CatalogMetadata::FlagSource::flags_of(const std::string& path_text) const {
  const auto file = audio_file(path_text);
  return file ? read_soundswitch_id_tag(index, *file) : SoundSwitchFlags{};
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

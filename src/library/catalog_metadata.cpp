#include "library/catalog_metadata.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "library/catalog.hpp"
#include "library/connection_library_folder.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

// Texts go to the helpers in batches, so that the threads meet once per
// batch rather than once per file.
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
  ahead_texts_ = std::move(path_texts);
  ahead_places_.reserve(ahead_texts_.size());
  ahead_ = std::make_unique<detail::WorkAhead<FlagBatch>>(detail::file_check_helpers());
  for (std::size_t begin = 0; begin < ahead_texts_.size(); begin += kTextsPerBatch) {
    const std::size_t end = std::min(begin + kTextsPerBatch, ahead_texts_.size());
    for (std::size_t i = begin; i < end; ++i) {
      ahead_places_.try_emplace(ahead_texts_[i], AheadPlace{begin / kTextsPerBatch, i - begin});
    }
    ahead_->add([source = source_.get(), texts = std::span<const std::string>(ahead_texts_).subspan(begin, end - begin)] {
      FlagBatch flags;
      flags.reserve(texts.size());
      for (const std::string& text : texts) flags.push_back(source->flags_of(text));
      return flags;
    });
  }
}

SoundSwitchFlags CatalogMetadata::resolve_track_metadata(const std::string& path_text) {
  if (const auto known = cached(path_text)) return *known;
  const auto ahead = ahead_places_.find(path_text);
  const SoundSwitchFlags flags = ahead != ahead_places_.end()
                                     ? ahead_->wait(ahead->second.batch)[ahead->second.index]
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

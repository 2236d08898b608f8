#include "library/catalog_metadata.hpp"

#include <algorithm>
#include <utility>

#include "common/ordered_work.hpp"
#include "common/worker_threads.hpp"
#include "library/catalog.hpp"
#include "library/connection_library_folder.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

// Texts per batch of tag reads: fewer than for the catalog's file checks,
// since a preview shows only a few thousand and each read takes longer.
constexpr std::size_t kTextsPerBatch = 16;
// Batches begun beyond the one taken, per thread, the caller's counted:
// the caller works on a later batch while a helper has the one it waits
// for, which with one helper needs a batch begun beyond that one.
constexpr std::size_t kBatchesPerThread = 2;

// The flags of a batch of texts read ahead: its first text's place, and
// each text's flags.
struct FlagBatch {
  std::size_t first = 0;
  std::vector<SoundSwitchFlags> flags;
};

}  // namespace

class CatalogMetadata::ReadAhead {
 public:
  ReadAhead(const FlagSource& source, std::vector<std::string> texts)
      : texts_(std::move(texts)),
        batches_(helper_threads(), kBatchesPerThread * (helper_threads() + 1),
                 {.begin =
                      [this](std::size_t number, FlagBatch& batch) {
                        batch.first = number * kTextsPerBatch;
                        batch.flags.clear();
                        return batch.first < texts_.size();
                      },
                  .work =
                      [this, &source](FlagBatch& batch, std::size_t) {
                        const std::size_t end = std::min(texts_.size(), batch.first + kTextsPerBatch);
                        for (std::size_t i = batch.first; i < end; ++i) batch.flags.push_back(source.flags_of(texts_[i]));
                      }}) {
    flags_.reserve(texts_.size());
  }

  // The flags of the text at `place`, taking batches up to its own.
  SoundSwitchFlags flags_at(std::size_t place) {
    while (flags_.size() <= place) {
      const FlagBatch* batch = batches_.take();
      flags_.insert(flags_.end(), batch->flags.begin(), batch->flags.end());
    }
    return flags_[place];
  }

 private:
  const std::vector<std::string> texts_;
  std::vector<SoundSwitchFlags> flags_;  // of the texts of the batches taken
  OrderedWork<FlagBatch> batches_;        // last: its helpers stop before the texts go
};

CatalogMetadata::CatalogMetadata(CatalogMetadata&&) noexcept = default;
CatalogMetadata& CatalogMetadata::operator=(CatalogMetadata&&) noexcept = default;
CatalogMetadata::~CatalogMetadata() = default;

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
  ahead_places_.reserve(path_texts.size());
  for (std::size_t place = 0; place < path_texts.size(); ++place) ahead_places_.try_emplace(path_texts[place], place);
  ahead_ = std::make_unique<ReadAhead>(*source_, std::move(path_texts));
}

SoundSwitchFlags CatalogMetadata::resolve_track_metadata(const std::string& path_text) {
  if (const auto known = cached(path_text)) return *known;
  const auto ahead = ahead_places_.find(path_text);
  const SoundSwitchFlags flags = ahead != ahead_places_.end()
                                     ? ahead_->flags_at(ahead->second)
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

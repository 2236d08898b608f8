// The lighting-data facts of the tracks that an import preview shows: the
// catalog leaves them false, and this stage reads them from the tracks'
// audio files afterwards, each distinct path text once per stage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "library/connection.hpp"
#include "library/soundswitch_index.hpp"
#include "library/track_file.hpp"

namespace vaskel::library {

inline constexpr std::string_view kNoLibraryPathMessage = "Cannot resolve the library path.";
inline constexpr std::string_view kInvalidLibraryPathMessage = "Invalid library path.";

// One run of the stage over the rows of a preview, which the caller walks
// (matching/preview_metadata.hpp). Holds the library's file context, its
// SoundSwitch index and the flags of every path text looked at; reports
// through the caller's sink. Used by one thread, which may have the files
// of the texts it will look at read ahead on a few helpers; dropped with
// everything it holds at the end of the run.
class CatalogMetadata {
 public:
  // Finds the library folder of `connection` (a read-only connection to
  // the main database), reports ("metadata", 0, total), then resolves the
  // media root and scans the SoundSwitch folders. `resolved_files` (may be
  // null) and `progress` must outlive the run.
  //
  // Fails with kNoLibraryPathMessage or kInvalidLibraryPathMessage before
  // the report, with "Cannot resolve media root." after it.
  static Result<CatalogMetadata> start(const Connection& connection, const ResolvedFiles* resolved_files,
                                       const ProgressSink& progress, std::uint64_t total);

  CatalogMetadata(CatalogMetadata&&) noexcept;
  CatalogMetadata& operator=(CatalogMetadata&&) noexcept;
  ~CatalogMetadata();

  // Starts reading the tags of these path texts' files on helper threads,
  // so that resolve_track_metadata finds them read. What is reported, and
  // when, stays the same.
  void read_ahead(std::vector<std::string> path_texts);

  // The flags of a path text: looked up when it was seen before; otherwise
  // its audio file (from the catalog's resolved files, else resolved anew)
  // has its tags read, the flags are kept, and ("metadata", texts looked
  // at, total) is reported. A text that names no file gets false flags.
  SoundSwitchFlags resolve_track_metadata(const std::string& path_text);

  // The flags of a path text looked at before, or none; nothing is read.
  std::optional<SoundSwitchFlags> cached(const std::string& path_text) const;

  // Reports ("metadata", texts looked at, total) and returns that number.
  std::uint64_t finish();

 private:
  // What reading one text's flags needs; on the heap, where the helpers
  // find it wherever the run is moved.
  struct FlagSource {
    TrackFileContext context;
    SoundSwitchIndex index;
    const ResolvedFiles* resolved_files;  // not owned; none when null
    // The catalog's file for the text, else the text resolved anew.
    std::optional<std::filesystem::path> audio_file(const std::string& path_text) const;
    SoundSwitchFlags flags_of(const std::string& path_text) const;
  };

  CatalogMetadata(std::unique_ptr<const FlagSource> source, const ProgressSink& progress, std::uint64_t total);

  // The texts whose tags are read ahead, and what the helpers read for them.
  class ReadAhead;

  std::unique_ptr<const FlagSource> source_;
  const ProgressSink* progress_;  // not owned
  std::uint64_t total_;
  std::unordered_map<std::string, SoundSwitchFlags> cache_;
  std::unordered_map<std::string, std::size_t> ahead_places_;  // of the texts read ahead, by their place
  // Last: its helpers stop before what they read from goes.
  std::unique_ptr<ReadAhead> ahead_;
};

}  // namespace vaskel::library

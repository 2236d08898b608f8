// The one description of a track list that the page receives, whether the
// user picked a TXT file or a Spotify playlist was captured into one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"
#include "platform/dialogs.hpp"

namespace vaskel::matching {

enum class TrackListSource { Txt, Spotify };

struct TrackListFile {
  std::string path;                          // the full path, as text (lossy)
  std::string file_name;                     // its last component, or "tracks.txt"
  std::uint64_t line_count = 0;              // non-empty lines, or the capture's own count
  TrackListSource source_kind = TrackListSource::Txt;
  std::optional<std::string> playlist_name;  // the captured playlist's name; none for TXT
  bool operator==(const TrackListFile&) const = default;
};

void to_json(OrderedJson& json, const TrackListFile& file);

// The compact JSON text of the record, as every producer answers it.
std::string serialize_track_list_file(const TrackListFile& file);

// The last component of `path` as text, or "tracks.txt" when it has none.
std::string track_list_file_name(const std::filesystem::path& path);

// Reads the TXT file at `path` and describes it; the text is not kept. The
// error is read_track_list_text's.
Result<TrackListFile> describe_track_list_file(const std::filesystem::path& path);

// Lets the user choose a TXT file in an open dialog titled `title` and
// describes it; none when the dialog was cancelled. A file whose name is not
// valid UTF-8 fails as exact_path_text: the page could not name it again.
Result<std::optional<TrackListFile>> pick_track_list_file(platform::DialogService& dialogs,
                                                          std::string_view title);

}  // namespace vaskel::matching

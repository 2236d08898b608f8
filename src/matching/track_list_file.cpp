/*
 * Turns a TXT track list into the record that the page receives as compact JSON. Picking a file
 * runs the dialog's path through an exact-text check, then has the file read and described, and a
 * failure of either step goes back to the caller as an error. Nothing is kept between calls.
 */
#include "matching/track_list_file.hpp"

#include "common/file_io.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "matching/track_list_text.hpp"

namespace vaskel::matching {

namespace {

std::string_view source_name(TrackListSource source) {
  switch (source) {
    case TrackListSource::Txt: return "txt";
    case TrackListSource::Spotify: return "spotify";
  }
  return "";
}

}  // namespace

void to_json(OrderedJson& json, const TrackListFile& file) {
  json = OrderedJson{{"path", file.path},
                     {"fileName", file.file_name},
                     {"lineCount", file.line_count},
                     {"sourceKind", source_name(file.source_kind)},
                     {"playlistName", optional_json(file.playlist_name)}};
}

std::string serialize_track_list_file(const TrackListFile& file) {
  return compact_json(OrderedJson(file));
}

std::string track_list_file_name(const std::filesystem::path& path) {
  return file_name_text(path).value_or("tracks.txt");
}

// The whole text is read and decoded just to count its non-empty lines, so a file of unusable
// encoding already fails here.
Result<TrackListFile> describe_track_list_file(const std::filesystem::path& path) {
  auto text = read_track_list_text(path);
  if (!text) return std::move(text).error();
  return TrackListFile{path_text(path), track_list_file_name(path),
                       numbered_track_lines(*text).size(), TrackListSource::Txt, std::nullopt};
}

Result<std::optional<TrackListFile>> pick_track_list_file(platform::DialogService& dialogs,
                                                          std::string_view title) {
  const std::optional<std::filesystem::path> chosen =
      dialogs.show({.kind = platform::DialogKind::OpenFile,
                    .title = std::string(title),
                    .filter = platform::FileFilter{"TXT", "txt"}});
  // A cancelled dialog is a success that holds an empty optional, distinct from an error.
  if (!chosen) return std::optional<TrackListFile>();
  // The record's path text is lossy, so a path without an exact text is turned away before the
  // file is read.
  if (auto exact = exact_path_text(*chosen); !exact) return std::move(exact).error();
  auto file = describe_track_list_file(*chosen);
  if (!file) return std::move(file).error();
  return std::optional<TrackListFile>(std::move(file).value());
}

}  // namespace vaskel::matching

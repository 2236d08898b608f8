/*
 * Saves a list of track lines as a text file where the user chooses, under a proposed name made
 * from the playlist's. The whole content is built before the dialog opens, so a list with nothing
 * to save fails without asking the user anything. The caller gets an error, an empty optional when
 * there is no path to write to, or the path's text once the file is written.
 */
#include "matching/not_found_list.hpp"

#include <filesystem>
#include <span>

#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "matching/detail/code_points.hpp"
#include "platform/file_replacement.hpp"

namespace vaskel::matching {

namespace {

constexpr std::string_view kForbiddenInFileNames = "\"*/:<>?\\|";

// Covers both control ranges and DEL: a tab (0x09) and 0x85 are controls, a space (0x20) is not.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The list under `path`, an earlier file there replaced only once the new
// one is whole on the disk: a full disk or a failing drive leaves the old
// list as it was.
platform::OsResult<void> write_replacing(platform::FileSystem& files, const std::filesystem::path& path,
                                         std::string_view content) {
  auto file = platform::ReplacementFile::create_beside(files, path);
  if (!file) return file.error();
  if (const auto written = files.write_at(file->fd(), 0, std::as_bytes(std::span(content))); !written) {
    return written;
  }
  if (const auto finished = file->finish(); !finished) return finished;
  return file->publish(path);
}

}  // namespace

// Each refused code point becomes one underscore, so "AC/DC: Live?" gives "AC_DC_ Live_".
std::string sanitize_missing_list_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : detail::code_points(text)) {
    // The range test must come before the cast: U+012A cut down to one byte would be 0x2A, the
    // asterisk, and a harmless letter would be replaced.
    const bool forbidden = c < 0x80 && kForbiddenInFileNames.find(static_cast<char>(c)) !=
                                           std::string_view::npos;
    if (is_control(c) || forbidden) {
      out += '_';
    } else {
      detail::append_utf8(out, c);
    }
  }
  return out;
}

std::string proposed_missing_list_name(std::string_view playlist_name) {
  std::string base = sanitize_missing_list_name(trim_white_space(playlist_name));
  // Windows and FAT volumes refuse names ending in a dot or a space; only
  // those two characters go, after the white-space trim.
  while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.pop_back();
  // A name of dots alone, such as "...", is used up by the loop and ends as
  // "playlist-nenajdene-skladby.txt".
  if (base.empty()) base = "playlist";
  return fill_in("{}-nenajdene-skladby.txt", base);
}

Result<std::optional<std::string>> save_not_found_track_list(platform::DialogService& dialogs,
                                                             platform::FileSystem& files, std::string_view title,
                                                             std::string_view playlist_name,
                                                             const std::vector<std::string>& tracks) {
  std::string content;
  for (const std::string& track : tracks) {
    const std::string_view line = trim_white_space(track);
    if (line.empty()) continue;
    content += line;
    content += "\r\n";
  }
  // Also reached when every entry was blank, since those add nothing to the content.
  if (content.empty()) return fail("There are no missing tracks to save.");
  const std::optional<std::filesystem::path> chosen =
      dialogs.show({.kind = platform::DialogKind::SaveFile,
                    .title = std::string(title),
                    .filter = platform::FileFilter{"TXT", "txt"},
                    .proposed_name = proposed_missing_list_name(playlist_name)});
  // Settled before the write, so an error here or an answer without a path returns while no file
  // has been touched. The dereference of `chosen` below relies on that return.
  auto answered = chosen_path_text(chosen);
  if (!answered || !*answered) return answered;
  if (const auto written = write_replacing(files, *chosen, content); !written) {
    return fail(fill_in("Cannot save the missing-track TXT file: {}", written.error().text()));
  }
  return answered;
}

}  // namespace vaskel::matching

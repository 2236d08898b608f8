#include "matching/detail/file_name_pair.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching::detail {

namespace {

// Where a downloaded file's title stops being the title.
constexpr std::array<std::string_view, 10> kNoiseMarkers = {
    " (lyrics",         " [lyrics",         " - lyrics",        " (lyric video",
    " [lyric video",    " (official video", " [official video", " (official audio",
    " [official audio", " - official video"};

// Names in the database may come from Windows or from other systems.
std::string_view last_component(std::string_view path) {
  // A plain loop: find_last_of searches its set once per character.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (path[i - 1] == '/' || path[i - 1] == '\\') return path.substr(i);
  }
  return path;
}

// The name without its final extension; a leading dot starts no extension.
std::string_view stem_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool is_ascii_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Drops copy counters such as " (2)" and " [1]" from the end, repeatedly.
std::string_view without_copy_counters(std::string_view text) {
  for (;;) {
    text = trim_white_space(text);
    std::string_view opener;
    if (text.ends_with(')')) opener = " (";
    if (text.ends_with(']')) opener = " [";
    if (opener.empty()) return text;
    const std::size_t at = last_place_of(text, opener);
    if (at == std::string_view::npos) return text;
    const std::string_view group = text.substr(at + opener.size());  // up to the final bracket
    if (group.size() < 2 || !is_ascii_digits(group.substr(0, group.size() - 1))) return text;
    text = text.substr(0, at);
  }
}

std::string_view without_noise(std::string_view title) {
  // Every marker holds one of these.
  if (std::none_of(title.begin(), title.end(), [](char c) { return c == '(' || c == '[' || c == '-'; })) return title;
  const std::string lowered = ascii_lower(title);
  std::size_t cut = title.size();
  for (std::string_view marker : kNoiseMarkers) {
    cut = std::min(cut, lowered.find(marker));
  }
  return title.substr(0, cut);
}

}  // namespace

std::optional<FileNamePair> file_name_pair(const library::CatalogTrack& track) {
  const std::string_view name =
      trim_white_space(track.filename).empty() ? last_component(track.path) : track.filename.view();
  const std::string_view stem = stem_of(last_component(name));
  if (stem.empty()) return std::nullopt;
  const ArtistTitleView split = split_artist_title_view(without_copy_counters(stem));
  if (!split.artist) return std::nullopt;
  const std::string_view artist = trim_white_space(*split.artist);
  const std::string_view title = trim_white_space(without_noise(split.title));
  if (artist.empty() || title.empty()) return std::nullopt;
  return FileNamePair{artist, title};
}

}  // namespace vaskel::matching::detail

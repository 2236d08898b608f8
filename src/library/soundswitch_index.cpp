/*
 * Collects the UUIDs of the script files on the media into a set, then answers for one audio file
 * from its tags. File names and tag texts both go through platform::normalize_uuid, so different
 * spellings of one UUID meet in the set. The scan comes first, since each tag lookup is judged
 * against its index.
 */
#include "library/soundswitch_index.hpp"

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/detail/side_file_walk.hpp"
#include "platform/audio_tags/audio_tags.hpp"
#include "platform/uuid_text.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> script_uuid(std::string_view name) {
  const auto extension = name_extension(name);
  if (!extension || *extension != kSoundSwitchExtension) return std::nullopt;
  const std::string_view stem = name_stem(name);
  if (!is_valid_utf8(stem)) return std::nullopt;
  return platform::normalize_uuid(stem);
}

}  // namespace

SoundSwitchIndex scan_soundswitch(const fs::path& library_folder) {
  SoundSwitchIndex index;
  const auto parent = parent_folder(library_folder);
  if (!parent) return index;
  const auto add = [&](std::string_view name, std::optional<std::uintmax_t> size) {
    // An empty file, or one reported without a size, is passed over before its name is parsed.
    if (!size || *size == 0) return;
    if (auto uuid = script_uuid(name)) index.insert(std::move(*uuid));
  };
  detail::walk_side_files(*parent / kSoundSwitchFolderName, add);
  // The set keeps a UUID once, even when both folders hold its script.
  detail::walk_side_files(*parent / kSoundSwitchDataFolderName, add);
  return index;
}

SoundSwitchFlags read_soundswitch_id_tag(const SoundSwitchIndex& index, const fs::path& audio_file) {
  for (const std::string& text : platform::custom_tag_texts(audio_file, kSoundSwitchTagKey)) {
    if (const auto uuid = platform::normalize_uuid(trim_white_space(text))) {
      // The first UUID decides even when the index lacks it: the result is then {true, false}, and
      // later items are not tried.
      return {true, index.contains(*uuid)};
    }
  }
  return {};
}

}  // namespace vaskel::library

// Which tracks carry SoundSwitch lighting data: a track's audio file names
// its script by a UUID in the custom tag item "SOUNDSWITCH_ID", and the
// scripts lie in "SoundSwitch" and "SoundSwitchData" beside the library
// folder, named "{uuid}.ssfile". Script files are never opened.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace vaskel::library {

inline constexpr std::string_view kSoundSwitchFolderName = "SoundSwitch";
inline constexpr std::string_view kSoundSwitchDataFolderName = "SoundSwitchData";
inline constexpr std::string_view kSoundSwitchExtension = "ssfile";  // case-sensitive
inline constexpr std::string_view kSoundSwitchTagKey = "soundswitch_id";  // any ASCII case

// The normalised UUIDs of the script files found.
using SoundSwitchIndex = std::set<std::string>;

// Walks both folders in the parent of the library folder as given (not
// canonicalised) to any depth. A file counts when its extension is exactly
// "ssfile", it is not empty, and its stem, untrimmed, is a UUID. Never
// fails.
SoundSwitchIndex scan_soundswitch(const std::filesystem::path& library_folder);

struct SoundSwitchFlags {
  bool sound_switch = false;            // the file names a script
  bool sound_switch_available = false;  // and that script is on the media
  bool operator==(const SoundSwitchFlags&) const = default;
};

// Answers from the first "soundswitch_id" item of the file's tags whose
// text, trimmed, is a UUID. Both flags are false when there is none, when
// the extension names no format the tag reader knows, or when the file
// cannot be read.
SoundSwitchFlags read_soundswitch_id_tag(const SoundSwitchIndex& index,
                                         const std::filesystem::path& audio_file);

}  // namespace vaskel::library

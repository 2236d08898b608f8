// How the name of an archive entry becomes a file below a restore's staging
// folder, and which names are refused before anything is written: every
// name is outside input, and none may reach a file outside the staging
// folder or take another entry's place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.hpp"

namespace vaskel::backup::detail {

inline constexpr std::string_view kUnsafePathMessage = "The backup contains an unsafe path.";
inline constexpr std::string_view kInvalidPayloadPathMessage = "The backup contains an invalid payload path.";
inline constexpr std::string_view kEmptyPayloadPathMessage = "The backup contains an empty payload path.";

// A name that ends with "/": a folder, which a restore skips.
bool is_folder_entry_name(std::string_view name);

// Refused as unsafe: a backslash or NUL anywhere, an absolute name (a
// leading "/", or a drive such as "C:" first), a ".." that climbs above the
// name's start. Folder entries pass this test too, though nothing is made
// for them.
Result<void> check_entry_name_is_safe(std::string_view name);

// The path below the staging folder of a file entry: the safe name's
// components after the first, which must be exactly "payload", with empty
// and "." components dropped. Any ".." after "payload" is unsafe; nothing
// after it is an empty payload path.
Result<std::filesystem::path> payload_file_path(std::string_view name);

// Whether an entry's recorded Unix mode (none: nothing recorded) names a
// link, device, pipe or socket, or a folder for a file entry: nothing a
// restore makes.
bool records_special_file(std::optional<std::uint32_t> unix_mode, bool folder_entry);

// The paths one archive's file entries map to, kept apart: the same path
// twice, a path that is a file for one entry and a folder for another, and,
// on a file system that ignores letter case, paths that differ only in the
// case of ASCII letters are refused with a message naming them. (Other
// letters that such a file system folds meet the exclusive creation of the
// files instead.)
class PayloadPathSet {
 public:
  explicit PayloadPathSet(bool ignores_letter_case) : ignores_letter_case_(ignores_letter_case) {}
  Result<void> add(const std::filesystem::path& relative);

 private:
  enum class Kind { File, Folder };
  struct Claim {
    Kind kind;
    std::string exact;  // the path as the entry spells it
  };
  Result<void> claim(const std::string& exact, Kind kind);

  bool ignores_letter_case_;
  std::unordered_map<std::string, Claim> claims_;  // by the path as compared
};

}  // namespace vaskel::backup::detail

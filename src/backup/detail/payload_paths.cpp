/*
 * Turns archive entry names into relative restore paths by work on the text alone, without looking
 * at the disk. A name is split at slashes and tested for unsafe forms, and only then loses its
 * first component and is joined into a path. PayloadPathSet remembers each path it is given
 * together with the folders leading to it, so a later entry that collides with an earlier one is
 * refused. Its claims build up from call to call, so one set has to see the file entries of one
 * archive.
 */
#include "backup/detail/payload_paths.hpp"

#include <sys/stat.h>

#include <cctype>
#include <vector>

#include "common/fill.hpp"
#include "common/text.hpp"

namespace vaskel::backup::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPayloadFolder = "payload";

// The parts are views into `name` and must not outlive its bytes. Empty parts are kept: "a//b/"
// gives "a", "", "b", "", and an empty name gives one empty part, so front() is valid on the
// result.
std::vector<std::string_view> split_at_slashes(std::string_view name) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t slash = name.find('/');
    parts.push_back(name.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    name.remove_prefix(slash + 1);
  }
}

bool is_drive(std::string_view part) {
  return part.size() == 2 && std::isalpha(static_cast<unsigned char>(part[0])) != 0 && part[1] == ':';
}

}  // namespace

bool is_folder_entry_name(std::string_view name) { return name.ends_with('/'); }

Result<void> check_entry_name_is_safe(std::string_view name) {
  // A backslash separates folders on Windows and nowhere else: the same
  // archive would give other files there. No archive of ours holds one.
  if (name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
    return fail(std::string(kUnsafePathMessage));
  }
  if (name.starts_with('/')) return fail(std::string(kUnsafePathMessage));
  const auto parts = split_at_slashes(name);
  if (is_drive(parts.front())) return fail(std::string(kUnsafePathMessage));
  // Folders below the name's start: "a/../b" goes 1, 0, 1 and passes, while "a/../../b" goes 1, 0,
  // -1 and is refused at the second "..", even though a later part would climb down again.
  std::int64_t depth = 0;
  for (std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return fail(std::string(kUnsafePathMessage));
  }
  return {};
}

Result<fs::path> payload_file_path(std::string_view name) {
  if (auto safe = check_entry_name_is_safe(name); !safe) return std::move(safe).error();
  auto parts = split_at_slashes(name);
  // Only a leading "." stands as a component of its own, as a path reader
  // sees it: "./payload/x" does not begin with "payload".
  std::erase_if(parts, [](std::string_view part) { return part.empty(); });
  if (parts.empty() || parts.front() != kPayloadFolder) return fail(std::string(kInvalidPayloadPathMessage));
  fs::path relative;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    // The depth test lets "payload/../x" through, as it stays within the name's start, but the
    // path would leave the payload folder.
    if (parts[i] == "..") return fail(std::string(kUnsafePathMessage));
    relative /= std::string(parts[i]);
  }
  // Reached with nothing joined by "payload", "payload/" and "payload/.".
  if (relative.empty()) return fail(std::string(kEmptyPayloadPathMessage));
  return relative;
}

bool records_special_file(std::optional<std::uint32_t> unix_mode, bool folder_entry) {
  if (!unix_mode) return false;
  // The file type sits in the high bits of the mode: 0100644 gives S_IFREG, 0120777 gives S_IFLNK,
  // and a bare 0644 gives 0.
  const std::uint32_t type = *unix_mode & S_IFMT;
  if (type == 0) return false;  // permission bits only
  return type != (folder_entry ? S_IFDIR : S_IFREG);
}

Result<void> PayloadPathSet::add(const fs::path& relative) {
  // Every folder on the way is claimed as a folder, the last part as a file.
  std::string prefix;
  // "a/b/c" claims "a" and "a/b" as folders, then "a/b/c" as a file. Claims made before a failing
  // one stay in the set.
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    if (!prefix.empty()) prefix += '/';
    prefix += part->native();
    const bool last = std::next(part) == relative.end();
    if (auto claimed = claim(prefix, last ? Kind::File : Kind::Folder); !claimed) return claimed;
  }
  return {};
}

Result<void> PayloadPathSet::claim(const std::string& exact, Kind kind) {
  const std::string key = ignores_letter_case_ ? ascii_lower(exact) : exact;
  const auto [found, inserted] = claims_.try_emplace(key, Claim{kind, exact});
  if (inserted) return {};
  const Claim& earlier = found->second;
  // Spelling is compared before kind, so with letter case ignored "Music/a" and then "music/b"
  // fail at the folder, though the files differ. With letter case kept, the key is the spelling
  // itself and this cannot differ.
  if (earlier.exact != exact) {
    return fail(fill_in("The backup contains {} and {}, which differ only in letter case: the restore target "
                        "does not tell letter case apart, so one would take the other's place.",
                        lossy_utf8(earlier.exact), lossy_utf8(exact)));
  }
  // Files may share a folder; that is the one repeat allowed. File with file, or file with folder
  // in either order, fails below.
  if (kind == Kind::Folder && earlier.kind == Kind::Folder) return {};
  return fail(fill_in("The backup contains two entries for {}, so a restore would lose one of them.",
                      lossy_utf8(exact)));
}

}  // namespace vaskel::backup::detail

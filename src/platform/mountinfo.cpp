/*
 * Reads the kernel's mount table into entries of mount point, file system type and source, and
 * picks from them the mount points of block devices below the usual folders for removable media.
 * Reading hands the whole text to the parser, which skips lines it cannot use; the selection works
 * on the parsed entries alone and touches no file.
 */
#include "platform/mountinfo.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace vaskel::platform {

namespace fs = std::filesystem;

namespace {

// The closing slash makes the match end at a whole component: "/mnt/usb" is below "/mnt/", but
// "/mnt" and "/mntx" are not.
constexpr std::array<std::string_view, 3> kRemovableMediaParents = {"/media/", "/run/media/",
                                                                    "/mnt/"};
constexpr std::string_view kBlockDevicePrefix = "/dev/";
constexpr std::string_view kOptionalFieldsEnd = "-";

std::vector<std::string_view> split_on_spaces(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    // Without a further space find gives npos, which the minimum turns into the rest of the line.
    const std::size_t end = std::min(line.find(' '), line.size());
    fields.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return fields;
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

bool is_below(std::string_view path, std::string_view parent) {
  return path.size() > parent.size() && path.substr(0, parent.size()) == parent;
}

}  // namespace

std::string decode_mount_escapes(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Needs a backslash and three octal digits, all inside the field; a shorter or different
    // sequence is copied unchanged.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal_digit(field[i + 1]) &&
        is_octal_digit(field[i + 2]) && is_octal_digit(field[i + 3])) {
      // Each digit is three bits: "\040" gives 0, 4 << 3 and 0, together 32, a space.
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  // Fields: id, parent id, major:minor, root, mount point, options, optional
  // fields, "-", type, source, super options.
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const auto fields = split_on_spaces(text.substr(0, end));
    // Steps over the newline too, but not past the end when the last line has none.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Ten is the least a full line has: six fixed fields, the "-" and three after it.
    if (fields.size() < 10) continue;
    // The number of optional fields varies, even down to none, so the type and source can only be
    // located from the "-". The search starts after the six fixed fields.
    const auto separator = std::find(fields.begin() + 6, fields.end(), kOptionalFieldsEnd);
    // Also covers a missing "-", where the distance is 0, and ensures that separator[1] and
    // separator[2] exist.
    if (fields.end() - separator < 3) continue;
    // Decoded only after the split, since a decoded space would break a mount point into two
    // fields.
    entries.push_back({fs::path(decode_mount_escapes(fields[4])), decode_mount_escapes(separator[1]),
                       decode_mount_escapes(separator[2])});
  }
  return entries;
}

std::vector<fs::path> removable_media_roots(const std::vector<MountEntry>& entries) {
  std::vector<std::string> points;
  for (const MountEntry& entry : entries) {
    const std::string& point = entry.mount_point.native();
    const bool below_media = std::any_of(kRemovableMediaParents.begin(), kRemovableMediaParents.end(),
                                         [&](std::string_view parent) { return is_below(point, parent); });
    if (below_media && entry.source.starts_with(kBlockDevicePrefix)) points.push_back(point);
  }
  // unique only drops neighbours, so sorting comes first; a point mounted over several times is
  // then listed once.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return {points.begin(), points.end()};
}

std::vector<MountEntry> read_mountinfo(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives the same empty list as one without usable lines.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_mountinfo(text.str());
}

}  // namespace vaskel::platform

#include "library/write_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "common/fill.hpp"

namespace vaskel::library {

namespace {

namespace fs = std::filesystem;

enum class Access { Granted, ReadOnlyDrive, Denied };

// With the effective ids, as the open of a write would be judged.
Access access_for(const fs::path& path, int mode) {
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return Access::Granted;
  if (errno == EROFS) return Access::ReadOnlyDrive;
  if (errno == EACCES || errno == EPERM) return Access::Denied;
  return Access::Granted;
}

// What the file system says of `path` (links followed or not) without
// opening it; none when it cannot say.
std::optional<struct statx> status_of(const fs::path& path, bool follow_links) {
  struct statx status {};
  const int flags = AT_STATX_SYNC_AS_STAT | (follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_TYPE | STATX_SIZE, &status) != 0) return std::nullopt;
  return status;
}

bool has_attribute(const struct statx& status, std::uint64_t attribute) {
  return (status.stx_attributes_mask & attribute) != 0 && (status.stx_attributes & attribute) != 0;
}

// The immutable or append-only attribute (chattr +i, +a), which keeps
// even root from changing a file, or from removing what a folder holds.
std::optional<std::string> attribute_refusal(const fs::path& path, std::string_view subject,
                                             std::string_view append_only_consequence) {
  const std::optional<struct statx> status = status_of(path, true);
  if (!status) return std::nullopt;
  if (has_attribute(*status, STATX_ATTR_IMMUTABLE)) return fill_in("{} is marked immutable (chattr +i)", subject);
  if (has_attribute(*status, STATX_ATTR_APPEND)) {
    return fill_in("{} is marked append-only (chattr +a), {}", subject, append_only_consequence);
  }
  return std::nullopt;
}

constexpr std::string_view kReadOnlyDrive = "the drive holding the library is write-protected or mounted read-only";

// Why the file `path`, named `subject` in the text, could not be changed.
std::optional<std::string> why_file_unwritable(const fs::path& path, std::string_view subject) {
  if (auto marked = attribute_refusal(path, subject, "so what it holds cannot be changed")) return marked;
  switch (access_for(path, W_OK)) {
    case Access::ReadOnlyDrive: return std::string(kReadOnlyDrive);
    case Access::Denied: return fill_in("this user may not change {}", subject);
    case Access::Granted: break;
  }
  return std::nullopt;
}

// The journal, log and index SQLite keeps beside a database: where one
// is left, a write opens it as its own.
constexpr std::array<std::string_view, 3> kSideFileSuffixes = {"-journal", "-wal", "-shm"};

// SQLite opens these without following a link. Anything else but a
// regular file, and a link to what is no empty file, already withholds
// editing as an active transaction file (collect_companion_files).
std::optional<std::string> why_side_file_unwritable(const fs::path& side_file) {
  const std::string subject = fill_in("“{}” beside it", side_file.filename().string());
  const std::optional<struct statx> status = status_of(side_file, false);
  if (!status) return std::nullopt;
  if (S_ISLNK(status->stx_mode)) {
    const std::optional<struct statx> target = status_of(side_file, true);
    if (target && !(S_ISREG(target->stx_mode) && target->stx_size == 0)) return std::nullopt;
    return subject + " is a symbolic link, which SQLite does not follow to a file of its own";
  }
  if (!S_ISREG(status->stx_mode)) return std::nullopt;
  return why_file_unwritable(side_file, subject);
}

}  // namespace

std::optional<std::string> why_unwritable(const fs::path& database_folder,
                                          const std::optional<fs::path>& main_database) {
  constexpr std::string_view kFolder = "its folder Database2";
  if (auto marked = attribute_refusal(database_folder, kFolder,
                                      "so the journal a write makes there could not be removed")) {
    return marked;
  }
  switch (access_for(database_folder, W_OK | X_OK)) {
    case Access::ReadOnlyDrive: return std::string(kReadOnlyDrive);
    case Access::Denied: return fill_in("this user may not create files in {}", kFolder);
    case Access::Granted: break;
  }
  if (!main_database) return std::nullopt;
  if (auto refused = why_file_unwritable(*main_database, "it")) return refused;
  for (const std::string_view suffix : kSideFileSuffixes) {
    const fs::path side_file = database_folder / (main_database->filename().string() + std::string(suffix));
    if (auto refused = why_side_file_unwritable(side_file)) return refused;
  }
  return std::nullopt;
}

}  // namespace vaskel::library

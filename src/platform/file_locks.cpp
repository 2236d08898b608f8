/*
 * Finds the locks on a file this process already has open by reading what the kernel reports about
 * its descriptors. The search matches each descriptor to the wanted device and inode, reads its
 * information text, parses the lock lines in it and merges the results into one sorted list
 * without duplicates. It goes through /proc because opening and closing the file anew would drop
 * the process's own POSIX locks on it.
 */
#include "platform/file_locks.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <tuple>

namespace vaskel::platform {

namespace fs = std::filesystem;

namespace {

const fs::path kOwnDescriptors = "/proc/self/fd";
const fs::path kOwnDescriptorInformation = "/proc/self/fdinfo";
constexpr std::string_view kLockLine = "lock:";
constexpr std::string_view kInodeLine = "ino:";

// The whole text must be digits: empty text, "12a" and a value beyond 64 bits all give none.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "1: POSIX  ADVISORY  WRITE 4711 08:01:1234567 1073741825 1073741825",
// the pid -1 for an open-file-description lock, the end "EOF" for a lock
// to the end of the file.
std::optional<FileLock> parse_line(const std::string& line) {
  std::istringstream fields(line);
  std::string id, kind, mode, type, pid, file, start, end;
  // "->" marks a request still waiting for a lock, not one that is held.
  if (!(fields >> id >> kind >> mode >> type >> pid >> file >> start >> end) || kind == "->") return std::nullopt;
  if (type != "READ" && type != "WRITE") return std::nullopt;
  // The unsigned parser takes no minus sign, so it is cut off here and put back below: "-1" is
  // read as 1 and stored as -1.
  const bool negative = pid.starts_with('-');
  const std::optional<std::uint64_t> process = number(std::string_view(pid).substr(negative ? 1 : 0));
  const std::optional<std::uint64_t> first = number(start);
  // None can mean "EOF" or an unreadable number; the check below tells them apart and drops the
  // line only for the latter.
  const std::optional<std::uint64_t> last = end == "EOF" ? std::nullopt : number(end);
  if (!process || !first || (end != "EOF" && !last)) return std::nullopt;
  const auto signed_pid = static_cast<std::int64_t>(*process);
  return FileLock{.kind = kind,
                  .exclusive = type == "WRITE",
                  .pid = negative ? -signed_pid : signed_pid,
                  .start = *first,
                  .end = last};
}

std::optional<std::string> read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The inode the information text names ("ino:\t1234"), which tells
// whether the descriptor was closed and its number reused meanwhile.
std::optional<std::uint64_t> inode_of(const std::string& fdinfo) {
  std::istringstream lines(fdinfo);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(kInodeLine)) continue;
    std::string_view value = std::string_view(line).substr(kInodeLine.size());
    while (!value.empty() && (value.front() == '\t' || value.front() == ' ')) value.remove_prefix(1);
    return number(value);
  }
  return std::nullopt;
}

}  // namespace

// An open-file-description lock carries pid -1 and so is not counted as own.
bool FileLock::own() const { return kind == "POSIX" && pid == static_cast<std::int64_t>(::getpid()); }

std::vector<FileLock> parse_file_locks(std::string_view fdinfo) {
  std::vector<FileLock> locks;
  std::istringstream lines{std::string(fdinfo)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(kLockLine)) continue;
    if (auto lock = parse_line(line.substr(kLockLine.size()))) locks.push_back(std::move(*lock));
  }
  return locks;
}

// None means no matching descriptor could be read; an empty list means the file is open but no
// lock was listed.
std::optional<std::vector<FileLock>> own_locks_on_open_file(std::uint64_t device, std::uint64_t inode) {
  std::optional<std::vector<FileLock>> locks;
  std::error_code error;
  for (fs::directory_iterator it(kOwnDescriptors, error), end; !error && it != end; it.increment(error)) {
    // stat follows a descriptor's name to the open file itself: nothing is opened.
    struct stat status {};
    // Inode numbers are unique only within one device, so both must match. A descriptor closed
    // since the listing fails stat and is skipped.
    if (::stat(it->path().c_str(), &status) != 0 || static_cast<std::uint64_t>(status.st_dev) != device ||
        static_cast<std::uint64_t>(status.st_ino) != inode) {
      continue;
    }
    const std::optional<std::string> fdinfo = read_text(kOwnDescriptorInformation / it->path().filename());
    // A text without an inode line gives none, which also differs from the wanted inode.
    if (!fdinfo || inode_of(*fdinfo) != inode) continue;
    if (!locks) locks.emplace();
    for (FileLock& lock : parse_file_locks(*fdinfo)) locks->push_back(std::move(lock));
  }
  if (!locks) return locks;
  // std::unique drops only neighbours, so the order covers every field parse_line fills. A lock to
  // the end of the file, its end none, sorts before others with the same start.
  const auto order = [](const FileLock& a, const FileLock& b) {
    return std::tie(a.start, a.end, a.exclusive, a.pid, a.kind) < std::tie(b.start, b.end, b.exclusive, b.pid, b.kind);
  };
  std::sort(locks->begin(), locks->end(), order);
  // A descriptor made by duplicating another lists that one's locks again.
  locks->erase(std::unique(locks->begin(), locks->end()), locks->end());
  return locks;
}

}  // namespace vaskel::platform

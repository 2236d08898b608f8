#include "library/track_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/streaming_track.hpp"
#include "platform/file_url.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileUrlPrefix = "file://";

// Candidates are handled as plain texts on the way: a catalog resolves one
// per track, and every std::filesystem::path splits itself into components.


std::optional<std::string> canonical_form(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (error) return std::nullopt;
  return std::move(canonical).native();
}

std::optional<struct stat> link_status(const std::string& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// The last component of a canonical path (which has no trailing '/').
std::string_view last_component(std::string_view path) { return path.substr(path.rfind('/') + 1); }

bool has_audio_extension(std::string_view canonical) {
  const auto extension = name_extension(last_component(canonical));
  if (!extension || !is_valid_utf8(*extension)) return false;
  const std::string lower = ascii_lower(*extension);
  return std::find(kAudioExtensions.begin(), kAudioExtensions.end(), lower) != kAudioExtensions.end();
}

// Component by component, for canonical texts: absolute, without "." or
// ".." components, doubled separators or a trailing '/' (but for "/").
bool lies_inside(std::string_view canonical, std::string_view canonical_folder) {
  if (!canonical.starts_with(canonical_folder)) return false;
  return canonical.size() == canonical_folder.size() || canonical_folder.ends_with('/') ||
         canonical[canonical_folder.size()] == '/';
}

enum class Opening { Regular, Link, Refused };

// Whether the file is a regular file itself of at least one byte that
// opens for reading, as the descriptor tells, or a link: the path may have
// been swapped for a FIFO, a device or a link since it was looked at, and
// the open must neither wait for a writer nor follow the link.
// With a descriptor of the file's folder, only its name (the end of `file`
// from `name_at`) is looked up, not every folder from the root again.
Opening open_without_following(const std::string& file, int folder = -1, std::size_t name_at = 0) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  const int opened = folder >= 0 ? ::openat(folder, file.c_str() + name_at, kFlags) : ::open(file.c_str(), kFlags);
  if (opened < 0) return errno == ELOOP ? Opening::Link : Opening::Refused;
  const platform::UniqueFd fd(opened);
  struct stat status {};
  const bool regular = ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
  return regular ? Opening::Regular : Opening::Refused;
}

// The steps after canonicalisation.
std::optional<std::string> check_canonical_audio_file(std::optional<std::string> candidate,
                                                      const fs::path& media_root) {
  if (!candidate || !has_audio_extension(*candidate)) return std::nullopt;
  if (!lies_inside(*candidate, media_root.native()) || open_without_following(*candidate) != Opening::Regular) {
    return std::nullopt;
  }
  return candidate;
}

// The checks of check_canonical_audio_file on folder/name, with the
// folder's canonical form known: canonical(folder/name) is
// canonical(folder)/name unless name is a link, and the one open that
// checks the file, which follows no link, tells whether it is one. Only a
// link, or a name that the extension or the media root would refuse unless
// it were one, is looked at again: a file that is no link costs one walk of
// its path.
template <class CanonicalFolder>
std::optional<std::string> check_in_canonical_folder(const std::string& candidate, CanonicalFolder&& canonical_folder,
                                                     const fs::path& media_root) {
  const std::size_t slash = candidate.rfind('/');
  const std::string_view name = std::string_view(candidate).substr(slash + 1);
  if (slash == std::string::npos || name.empty() || name == "." || name == "..") {
    return check_canonical_audio_file(canonical_form(candidate), media_root);
  }
  const auto [folder, descriptor] =
      canonical_folder(std::string_view(candidate).substr(0, std::max<std::size_t>(slash, 1)));
  if (!folder) return std::nullopt;
  std::string file = *folder + (folder->ends_with('/') ? "" : "/");
  file += name;
  bool link = false;
  if (has_audio_extension(file) && lies_inside(file, media_root.native())) {
    const Opening opening = open_without_following(file, descriptor, file.size() - name.size());
    if (opening == Opening::Regular) return file;
    link = opening == Opening::Link;
  } else {
    const auto status = link_status(file);
    link = status && S_ISLNK(status->st_mode);
  }
  if (!link) return std::nullopt;
  return check_canonical_audio_file(canonical_form(file), media_root);
}

std::string joined(const fs::path& folder, std::string_view relative) {
  std::string path = folder.native();
  if (!path.ends_with('/')) path += '/';
  path += relative;
  return path;
}

// The first of the candidates a path text stands for that `check`
// accepts. They are tried in order: none, one absolute path, or a relative
// path below the library folder and then below the media root, which is
// only made when the first gives none.
template <class Check>
std::optional<std::string> first_audio_file(const TrackFileContext& context, std::string_view path_text,
                                            Check&& check) {
  // A NUL would cut the text short in every system call.
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return std::nullopt;
  if (path_text.starts_with(kFileUrlPrefix)) {
    auto file = platform::file_url_to_path(path_text);
    if (!file) return std::nullopt;
    return check(std::move(*file).native());
  }
  if (has_url_scheme(path_text)) return std::nullopt;
  // Absolute by POSIX rules: a leading '/'. Only other texts have their
  // Windows separators read as '/'.
  if (path_text.starts_with('/')) return check(std::string(path_text));
  std::string relative(path_text);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.starts_with('/')) return check(relative);
  if (auto found = check(joined(context.library_folder, relative))) return found;
  return check(joined(context.media_root, relative));
}

std::optional<fs::path> as_path(std::optional<std::string> file) {
  if (!file) return std::nullopt;
  return fs::path(std::move(*file));
}

}  // namespace

std::optional<TrackFileContext> resolve_media_root(const fs::path& library_folder) {
  const auto parent = parent_folder(library_folder);
  if (!parent) return std::nullopt;
  auto media_root = canonical_form(parent->native());
  if (!media_root) return std::nullopt;
  return TrackFileContext{library_folder, std::move(*media_root)};
}

std::optional<fs::path> check_audio_file(const fs::path& candidate, const fs::path& media_root) {
  return as_path(check_canonical_audio_file(canonical_form(candidate.native()), media_root));
}

std::optional<fs::path> resolve_track_path(const TrackFileContext& context,
                                           std::string_view path_text) {
  return as_path(first_audio_file(context, path_text, [&](const std::string& candidate) {
    return check_canonical_audio_file(canonical_form(candidate), context.media_root);
  }));
}

struct TrackFileResolver::Folder {
  std::once_flag found;
  std::optional<std::string> canonical;
  platform::UniqueFd descriptor;  // of the canonical folder, when one is held
};

namespace {
std::atomic<std::uint64_t> resolvers_made = 0;
}  // namespace

TrackFileResolver::TrackFileResolver(TrackFileContext context)
    : context_(std::move(context)), serial_(++resolvers_made) {}

TrackFileResolver::~TrackFileResolver() = default;

// Each thread remembers the folder of the last file it checked: most path
// texts in a row name files of one folder, which is then found without a
// lock or a look-up. A resolver's serial number is never another's, so
// what a thread remembers of a resolver that is gone is never taken for
// a later one's.
TrackFileResolver::Found TrackFileResolver::canonical_folder(std::string_view joined, int depth) {
  thread_local struct {
    std::uint64_t resolver = 0;
    std::string joined;
    const Folder* folder = nullptr;
  } last;
  if (depth == 0 && last.resolver == serial_ && last.joined == joined) {
    return {last.folder->canonical, last.folder->descriptor.get()};
  }
  Folder* folder = nullptr;
  {
    const std::lock_guard lock(mutex_);
    auto& known = folders_[std::string(joined)];
    if (!known) known = std::make_unique<Folder>();
    folder = known.get();
  }
  std::call_once(folder->found, [&] {
    folder->canonical = find_canonical_folder(std::string(joined), depth);
    if (folder->canonical) folder->descriptor = hold_descriptor(*folder->canonical);
  });
  if (depth == 0) {
    last.resolver = serial_;
    last.joined = joined;
    last.folder = folder;
  }
  return {folder->canonical, folder->descriptor.get()};
}

// A descriptor that names the folder and nothing more (no right to read
// it), for the first folders met: a library keeps most of its files in
// few folders, and the descriptors a process may hold are limited. The
// folder is canonical, so the open follows no link; one that fails leaves
// the folder to be walked from the root as before.
platform::UniqueFd TrackFileResolver::hold_descriptor(const std::string& canonical) {
  if (held_descriptors_.fetch_add(1) >= kHeldDescriptorsAtMost) return {};
  return platform::UniqueFd(::open(canonical.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// canonical(parent/name) is canonical(parent)/name when name is an ordinary
// component that names a folder rather than a link, which one lstat tells:
// a library's thousands of artist folders then cost a call each instead of
// a canonicalisation that reads every component of the path again. Past a
// few dozen levels, and for "." and "..", the folder is canonicalised
// whole; the result is the same either way.
std::optional<std::string> TrackFileResolver::find_canonical_folder(const std::string& joined, int depth) {
  constexpr int kLevelsAtMost = 64;
  const std::size_t slash = joined.rfind('/');
  const std::string_view name = std::string_view(joined).substr(slash + 1);
  if (slash == std::string::npos || name.empty() || name == "." || name == ".." || depth >= kLevelsAtMost) {
    return canonical_form(joined);
  }
  const std::optional<std::string>& parent =
      canonical_folder(joined.substr(0, std::max<std::size_t>(slash, 1)), depth + 1).canonical;
  if (!parent) return std::nullopt;
  std::string folder = *parent + (parent->ends_with('/') ? "" : "/");
  folder += name;
  const auto status = link_status(folder);
  if (!status) return std::nullopt;
  if (!S_ISDIR(status->st_mode)) return canonical_form(folder);  // a link, resolved as it points
  return folder;
}

std::optional<std::string> TrackFileResolver::resolve(std::string_view path_text) {
  return first_audio_file(context_, path_text, [this](const std::string& candidate) {
    return check_in_canonical_folder(
        candidate, [this](std::string_view joined) { return canonical_folder(joined); }, context_.media_root);
  });
}

std::optional<fs::path> locate_track_file(const fs::path& library_folder, std::string_view path_text) {
  const auto context = resolve_media_root(library_folder);
  if (!context) return std::nullopt;
  return resolve_track_path(*context, path_text);
}

}  // namespace vaskel::library

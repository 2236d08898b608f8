#include "library/track_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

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

// A regular file itself (not a link to one) of at least one byte that
// opens for reading, as the descriptor tells: the path may have been
// swapped for a FIFO, a device or a link since it was looked at, and the
// open must neither wait for a writer nor follow the link.
bool opens_as_non_empty_regular_file(const std::string& file) {
  const platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) return false;
  struct stat status {};
  return ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

// The steps after canonicalisation.
std::optional<std::string> check_canonical_audio_file(std::optional<std::string> candidate,
                                                      const fs::path& media_root) {
  if (!candidate || !has_audio_extension(*candidate)) return std::nullopt;
  if (!lies_inside(*candidate, media_root.native()) || !opens_as_non_empty_regular_file(*candidate)) {
    return std::nullopt;
  }
  return candidate;
}

std::optional<std::string> canonical_candidate(const std::string& candidate) { return canonical_form(candidate); }

// canonical(folder/name) is canonical(folder)/name unless name is a link,
// which the file's own metadata tells.
template <class CanonicalFolder>
std::optional<std::string> canonical_candidate(const std::string& candidate, CanonicalFolder&& canonical_folder) {
  const std::size_t slash = candidate.rfind('/');
  const std::string_view name = std::string_view(candidate).substr(slash + 1);
  if (slash == std::string::npos || name.empty() || name == "." || name == "..") {
    return canonical_candidate(candidate);
  }
  const std::optional<std::string>& folder =
      canonical_folder(candidate.substr(0, std::max<std::size_t>(slash, 1)));
  if (!folder) return std::nullopt;
  std::string file = *folder + (folder->ends_with('/') ? "" : "/");
  file += name;
  const auto status = link_status(file);
  if (!status) return std::nullopt;
  if (S_ISLNK(status->st_mode)) return canonical_candidate(file);
  return file;
}

std::string joined(const fs::path& folder, std::string_view relative) {
  std::string path = folder.native();
  if (!path.ends_with('/')) path += '/';
  path += relative;
  return path;
}

// The candidates a path text stands for, in the order they are tried: none,
// one absolute path, or a relative path below the library folder and then
// below the media root.
std::vector<std::string> candidates_of(const TrackFileContext& context, std::string_view path_text) {
  // A NUL would cut the text short in every system call.
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return {};
  if (path_text.starts_with(kFileUrlPrefix)) {
    auto file = platform::file_url_to_path(path_text);
    if (!file) return {};
    return {std::move(*file).native()};
  }
  if (has_url_scheme(path_text)) return {};
  // Absolute by POSIX rules: a leading '/'. Only other texts have their
  // Windows separators read as '/'.
  if (path_text.starts_with('/')) return {std::string(path_text)};
  std::string relative(path_text);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.starts_with('/')) return {std::move(relative)};
  return {joined(context.library_folder, relative), joined(context.media_root, relative)};
}

template <class Canonicalize>
std::optional<std::string> first_audio_file(const TrackFileContext& context, std::string_view path_text,
                                            Canonicalize&& canonicalize) {
  for (const std::string& candidate : candidates_of(context, path_text)) {
    if (auto found = check_canonical_audio_file(canonicalize(candidate), context.media_root)) {
      return found;
    }
  }
  return std::nullopt;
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
  return as_path(check_canonical_audio_file(canonical_candidate(candidate.native()), media_root));
}

std::optional<fs::path> resolve_track_path(const TrackFileContext& context,
                                           std::string_view path_text) {
  return as_path(first_audio_file(context, path_text, [](const std::string& candidate) {
    return canonical_candidate(candidate);
  }));
}

struct TrackFileResolver::Folder {
  std::once_flag found;
  std::optional<std::string> canonical;
};

TrackFileResolver::TrackFileResolver(TrackFileContext context) : context_(std::move(context)) {}

TrackFileResolver::~TrackFileResolver() = default;

const std::optional<std::string>& TrackFileResolver::canonical_folder(const std::string& joined, int depth) {
  Folder* folder = nullptr;
  {
    const std::lock_guard lock(mutex_);
    auto& known = folders_[joined];
    if (!known) known = std::make_unique<Folder>();
    folder = known.get();
  }
  std::call_once(folder->found, [&] { folder->canonical = find_canonical_folder(joined, depth); });
  return folder->canonical;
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
  const std::optional<std::string>& parent = canonical_folder(joined.substr(0, std::max<std::size_t>(slash, 1)), depth + 1);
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
    return canonical_candidate(candidate, [this](const std::string& joined) -> const std::optional<std::string>& {
      return canonical_folder(joined);
    });
  });
}

std::optional<fs::path> locate_track_file(const fs::path& library_folder, std::string_view path_text) {
  const auto context = resolve_media_root(library_folder);
  if (!context) return std::nullopt;
  return resolve_track_path(*context, path_text);
}

}  // namespace vaskel::library

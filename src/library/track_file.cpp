#include "library/track_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/streaming_track.hpp"
#include "platform/file_url.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileUrlPrefix = "file://";

bool has_audio_extension(const fs::path& file) {
  const std::string name = file.filename().native();
  const auto extension = name_extension(name);
  if (!extension || !is_valid_utf8(*extension)) return false;
  const std::string lower = ascii_lower(*extension);
  return std::find(kAudioExtensions.begin(), kAudioExtensions.end(), lower) != kAudioExtensions.end();
}

// A regular file itself (not a link to one) of at least one byte.
bool is_non_empty_regular_file(const fs::path& file) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

bool opens_for_reading(const fs::path& file) {
  // O_NONBLOCK: should the file have been swapped for a FIFO since it was
  // looked at, the open must not wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::optional<TrackFileContext> resolve_media_root(const fs::path& library_folder) {
  const auto parent = parent_folder(library_folder);
  if (!parent) return std::nullopt;
  std::error_code error;
  fs::path media_root = fs::canonical(*parent, error);
  if (error) return std::nullopt;
  return TrackFileContext{library_folder, std::move(media_root)};
}

std::optional<fs::path> check_audio_file(const fs::path& candidate, const fs::path& media_root) {
  std::error_code error;
  const fs::path canonical = fs::canonical(candidate, error);
  if (error || !is_inside(canonical, media_root) || !has_audio_extension(canonical) ||
      !is_non_empty_regular_file(canonical) || !opens_for_reading(canonical)) {
    return std::nullopt;
  }
  return canonical;
}

std::optional<fs::path> resolve_track_path(const TrackFileContext& context,
                                           std::string_view path_text) {
  // A NUL would cut the text short in every system call.
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return std::nullopt;
  if (path_text.starts_with(kFileUrlPrefix)) {
    const auto file = platform::file_url_to_path(path_text);
    if (!file) return std::nullopt;
    return check_audio_file(*file, context.media_root);
  }
  if (has_url_scheme(path_text)) return std::nullopt;

  fs::path candidate(path_text);
  if (!candidate.is_absolute()) {
    std::string text(path_text);
    std::replace(text.begin(), text.end(), '\\', '/');
    candidate = text;
  }
  if (candidate.is_absolute()) return check_audio_file(candidate, context.media_root);
  if (auto found = check_audio_file(context.library_folder / candidate, context.media_root)) {
    return found;
  }
  return check_audio_file(context.media_root / candidate, context.media_root);
}

std::optional<fs::path> locate_track_file(const fs::path& library_folder, std::string_view path_text) {
  const auto context = resolve_media_root(library_folder);
  if (!context) return std::nullopt;
  return resolve_track_path(*context, path_text);
}

}  // namespace vaskel::library

// From the path text that Engine DJ stores for a track (Track.path: a file
// URL, an absolute path, or a path relative to the library folder or to the
// folder that holds it) to the audio file on disk. Only existing, non-empty,
// readable audio files inside the media root count.
//
// Everything here only reads the file system (metadata, canonical forms,
// one open for reading, without waiting or following a link, that is
// closed at once), anew on every call, and
// reports nothing: a text that does not resolve gives none.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/unique_fd.hpp"

namespace vaskel::library {

// The extensions accepted as audio, compared after ASCII lower-casing.
inline constexpr std::array<std::string_view, 12> kAudioExtensions = {
    "mp3", "mp4", "m4a", "aac", "wav", "aif", "ogg", "wave", "aiff", "flac", "opus", "alac"};

// What relative path texts are resolved against, for one operation.
struct TrackFileContext {
  std::filesystem::path library_folder;  // the "Engine Library" folder as the caller gave it
  std::filesystem::path media_root;      // the canonical form of its parent
  bool operator==(const TrackFileContext&) const = default;
};

// None when the library folder has no parent or the parent cannot be
// canonicalised (it is gone, or cannot be reached).
std::optional<TrackFileContext> resolve_media_root(const std::filesystem::path& library_folder);

// The canonical path of the audio file that a stored path text names, or
// none. Texts are not trimmed. A "file://" text (exactly that prefix) is a
// file URL with an empty or "localhost" host; any other address gives none.
// A relative text, its '\' read as '/', is tried below the library folder
// and then below the media root, so "../Music/a.mp3" finds the file beside
// the library folder.
std::optional<std::filesystem::path> resolve_track_path(const TrackFileContext& context,
                                                        std::string_view path_text);

// The candidate's canonical path when it lies inside `media_root` (compared
// component by component), has an audio extension, is a regular file of at
// least one byte and can be opened for reading; otherwise none.
std::optional<std::filesystem::path> check_audio_file(const std::filesystem::path& candidate,
                                                      const std::filesystem::path& media_root);

// resolve_track_path for many texts of one library, as a catalog load
// resolves them, from several threads at once: the canonical form of each
// folder is looked up once and remembered, since a library holds thousands
// of files per folder and canonicalising a path costs a system call per
// component. The results are those of resolve_track_path, as the canonical
// path's text, as long as the folders do not change while the resolver
// lives; the files themselves are looked at anew every time, those of the
// first folders met through a descriptor of the folder that the resolver
// holds while it lives.
class TrackFileResolver {
 public:
  explicit TrackFileResolver(TrackFileContext context);
  ~TrackFileResolver();
  TrackFileResolver(const TrackFileResolver&) = delete;
  TrackFileResolver& operator=(const TrackFileResolver&) = delete;

  const TrackFileContext& context() const { return context_; }
  std::optional<std::string> resolve(std::string_view path_text);

 private:
  struct Folder;
  struct Found {
    const std::optional<std::string>& canonical;
    int descriptor;  // of the canonical folder, or -1 when none is held
  };
  static constexpr int kHeldDescriptorsAtMost = 64;
  // The canonical form of a folder as joined (its text), or none when it
  // has none; found by the first thread that asks, waited for by the rest.
  Found canonical_folder(std::string_view joined, int depth = 0);
  std::optional<std::string> find_canonical_folder(const std::string& joined, int depth);
  platform::UniqueFd hold_descriptor(const std::string& canonical);

  TrackFileContext context_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Folder>> folders_;
  std::atomic<int> held_descriptors_ = 0;
  const std::uint64_t serial_;  // of this resolver among all made
};

// resolve_media_root, then resolve_track_path: how the playlist writer
// checks a planned track's file once more during its write.
std::optional<std::filesystem::path> locate_track_file(const std::filesystem::path& library_folder,
                                                       std::string_view path_text);

}  // namespace vaskel::library

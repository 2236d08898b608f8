#include "spotify/spotify_import.hpp"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "common/fill.hpp"
#include "platform/private_folder.hpp"
#include "platform/url.hpp"
#include "spotify/capture_loop.hpp"
#include "spotify/import_file.hpp"
#include "spotify/playlist_link.hpp"
#include "spotify/web_player.hpp"

namespace vaskel::spotify {

namespace {

// The folder the capture view keeps its profile in, made private to the
// user (cookies of the web player live there).
Result<std::filesystem::path> prepare_capture_data_folder(
    const std::optional<std::filesystem::path>& data_folder) {
  if (!data_folder) {
    return fail(
        "SPOTIFY_SCROLL_CACHE: the per-user data folder is unknown (neither XDG_DATA_HOME nor "
        "HOME is an absolute path)");
  }
  const std::filesystem::path folder = *data_folder / kCaptureDataFolderName;
  if (auto opened = platform::PrivateFolder::open(folder); !opened) {
    return fail("SPOTIFY_SCROLL_CACHE: " + opened.error().message);
  }
  return folder;
}

// The first progress event and the loop, with anything they throw (memory
// running out, an event that cannot be delivered) turned into the answer of
// a task that did not complete: the window must go whatever happens here.
Result<CapturedPlaylist> run_capture(CaptureReceiver receiver, const SpotifyImportServices& services) {
  try {
    emit_spotify_progress(services.emit, 0, std::nullopt, kFallbackPlaylistName);
    return run_spotify_capture(
        CaptureRun{std::make_unique<CaptureReceiver>(std::move(receiver)), services.emit,
                   services.clock});
  } catch (const std::exception& failure) {
    return fail(fill_in("SPOTIFY_SCROLL_TASK: {}", failure.what()));
  } catch (...) {
    return fail("SPOTIFY_SCROLL_TASK: the capture stopped on an unknown failure");
  }
}

}  // namespace

Result<std::string> capture_start_address(std::string_view playlist_id) {
  const std::string text = fill_in("https://{}/playlist/{}", kWebPlayerHost, playlist_id);
  auto url = platform::parse_url(text);
  if (!url) return fail("SPOTIFY_SCROLL_URL: " + url.error().message);
  return platform::href(*url);
}

Result<matching::TrackListFile> load_spotify_track_list(const SpotifyImportServices& services,
                                                        std::string_view url) {
  auto playlist_id = parse_spotify_playlist_id(url);
  if (!playlist_id) return std::move(playlist_id).error();
  if (services.windows == nullptr) {
    return fail(
        "SPOTIFY_SCROLL_WINDOW: the Spotify capture needs the desktop application, which shows "
        "the playlist page in a window of its own");
  }
  CaptureWindows& windows = *services.windows;

  // A window left by an earlier capture goes first; its capture then sees
  // its channel closed and ends.
  windows.destroy_labelled(kCaptureWindowLabel);

  auto start_address = capture_start_address(*playlist_id);
  if (!start_address) return std::move(start_address).error();
  auto data_folder = prepare_capture_data_folder(services.data_folder);
  if (!data_folder) return std::move(data_folder).error();

  // The window's handlers get the only sending ends: once the window
  // is gone, the loop sees the channel closed.
  CaptureChannel channel = make_capture_channel();
  auto window = windows.build(
      capture_window_settings(std::move(*start_address), std::move(*data_folder)),
      std::move(channel.sender));
  if (!window) return fail("SPOTIFY_SCROLL_WINDOW: " + window.error().message);

  auto captured = run_capture(std::move(channel.receiver), services);
  windows.destroy(*window);
  if (!captured) return std::move(captured).error();

  auto path = write_spotify_import_file(*playlist_id, *captured);
  if (!path) return std::move(path).error();
  return spotify_track_list_file(*path, *captured);
}

}  // namespace vaskel::spotify

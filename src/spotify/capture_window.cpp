/*
 * Combines the fixed label, title and size with the caller's address and data folder, which are
 * moved in as given, so both must be ready beforehand.
 */
#include "spotify/capture_window.hpp"

#include <utility>

namespace vaskel::spotify {

CaptureWindowSettings capture_window_settings(std::string start_address,
                                              std::filesystem::path data_folder) {
  return CaptureWindowSettings{std::string(kCaptureWindowLabel), std::move(start_address),
                               std::string(kCaptureWindowTitle),  kCaptureWindowWidth,
                               kCaptureWindowHeight,              std::move(data_folder)};
}

}  // namespace vaskel::spotify

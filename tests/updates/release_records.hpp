// Release records as an update endpoint would send them, for the tests.
#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::testing {

// The package file of `version` for the build's architecture, named as the
// package build names it ("vaskel_1.6.0_amd64.deb" on amd64).
inline std::string package_file(std::string_view version = "1.6.0") {
  return "vaskel_" + std::string(version) + std::string(updates::kDownloadEnding);
}

// The same package built for an architecture other than the build's.
inline std::string other_architecture_package(std::string_view version = "1.6.0") {
  const std::string_view other =
      updates::kDownloadEnding == "_amd64.deb" ? "_arm64.deb" : "_amd64.deb";
  return "vaskel_" + std::string(version) + std::string(other);
}

inline std::string ascii_upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// An installer address on the download host of the build's settings.
inline std::string official_installer_url(std::string_view version = "1.6.0") {
  return "https://" + std::string(updates::kDownloadHost) + "/releases/" + package_file(version);
}

// {"version":…,"notes":…,"downloadUrl":…} as compact JSON.
inline std::string release_json(std::string_view version, std::string_view notes = "Opravy chýb.",
                                std::string_view download_url = "") {
  return compact_json(OrderedJson{
      {"version", version},
      {"notes", notes},
      {"downloadUrl", download_url.empty() ? official_installer_url() : std::string(download_url)}});
}

}  // namespace vaskel::testing

// Release records as an update endpoint would send them, for the tests.
#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::testing {

// An installer address on the download host of the build's settings.
inline std::string official_installer_url(std::string_view file = "Vaskel-1.6.0-setup.exe") {
  return "https://" + std::string(updates::kDownloadHost) + "/releases/" + std::string(file);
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

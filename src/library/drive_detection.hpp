// The libraries on the attached drives, so that the user can pick one
// instead of browsing for a folder. Only folders are listed: no database is
// opened, and a library counts as found as soon as its database folder
// holds a database file.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/json.hpp"

namespace vaskel::library {

struct DetectedMedia {
  std::string root;           // the drive root as given
  std::string library_path;
  std::string database_path;  // the main database, else Database2 joined with "m.db"
  bool main_database_present = false;
  bool operator==(const DetectedMedia&) const = default;
};

void to_json(OrderedJson& json, const DetectedMedia& media);

// The library under one drive root, or none; none too when the library's
// path is not valid UTF-8, since its text would name another folder.
std::optional<DetectedMedia> detect_candidate(const std::filesystem::path& root);

// One record per candidate root that holds a library, in the roots' order.
// A root whose metadata cannot be read (gone, no medium, refused) is
// skipped. Never fails.
std::vector<DetectedMedia> detect_engine_media(std::span<const std::filesystem::path> roots);

}  // namespace vaskel::library

// Which tracks have stem files: Engine DJ writes them below the folder
// "Stems" of the library folder, named "{track id} {database uuid}.stems".
// Only the names and sizes are looked at; the files are never opened.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vaskel::library {

inline constexpr std::string_view kStemsFolderName = "Stems";
inline constexpr std::string_view kStemsExtension = "stems";  // case-sensitive

// Hashes and compares the index's pairs, and finds a pair by a UUID text
// it does not own. A catalog asks once or twice per track: the id and the
// UUID's first digits, which Engine DJ draws at random, spread the pairs
// without hashing every byte of the text.
struct StemKeyHash {
  using is_transparent = void;
  template <class Text>
  std::size_t operator()(const std::pair<std::int64_t, Text>& key) const {
    const std::string_view text(key.second);
    std::uint64_t digits = text.size();
    std::memcpy(&digits, text.data(), std::min(text.size(), sizeof digits));
    return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(key.first) * 0x9E3779B97F4A7C15u) ^ digits);
  }
};
struct StemKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const std::pair<std::int64_t, A>& a, const std::pair<std::int64_t, B>& b) const {
    return a.first == b.first && std::string_view(a.second) == std::string_view(b.second);
  }
};

// (track id, normalised database UUID) of every stem file found.
using StemsIndex = std::unordered_set<std::pair<std::int64_t, std::string>, StemKeyHash, StemKeyEqual>;

// Walks "Stems" of the library folder to any depth. A file counts when its
// extension is exactly "stems", it is not empty, and its stem is a decimal
// id, a space and a UUID (white space around the UUID allowed). Never
// fails: a missing or unreadable folder gives an empty index.
StemsIndex scan_stems(const std::filesystem::path& library_folder);

// A stem file may name a track by its row id in this library with this
// library's UUID, or by its origin identity; the UUIDs are taken as stored
// (not trimmed) and a text that is no UUID matches nothing.
bool has_stems(const StemsIndex& index, std::int64_t track_id, std::string_view library_uuid,
               std::int64_t origin_track_id, std::string_view origin_database_uuid);

// has_stems for a catalog, which asks once or twice per track, mostly in
// the order of the ids, where most tracks have none: the ids of the index,
// sorted apart, answer most questions by a search whose last steps stay in
// the cache from one track to the next, before the index is looked at.
class StemsLookup {
 public:
  explicit StemsLookup(StemsIndex index);
  bool has_stems(std::int64_t track_id, std::string_view library_uuid, std::int64_t origin_track_id,
                 std::string_view origin_database_uuid) const;

 private:
  StemsIndex index_;
  std::vector<std::int64_t> ids_;  // of the index's pairs, sorted
};

}  // namespace vaskel::library

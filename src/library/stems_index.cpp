/*
 * Turns the names of stem files into a hash set of (id, UUID) pairs and answers whether a track is
 * named by one of them. The scan stores UUIDs in normalised form, and each look-up brings its own
 * UUID to that form before asking. StemsLookup puts a sorted list of the ids in front of the same
 * question, so that an id no stem file bears is answered without touching a UUID.
 */
#include "library/stems_index.hpp"

#include <algorithm>

#include "common/decimal.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/detail/side_file_walk.hpp"
#include "platform/uuid_text.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

// The pair a stem file's name stands for, or none.
std::optional<std::pair<std::int64_t, std::string>> stem_file_key(std::string_view name) {
  const auto extension = name_extension(name);
  if (!extension || *extension != kStemsExtension) return std::nullopt;
  const std::string_view stem = name_stem(name);
  if (!is_valid_utf8(stem)) return std::nullopt;
  // The first space parts the name: "42 {uuid}.stems" gives the id 42, and further spaces fall to
  // the UUID's side, where they are trimmed.
  const std::size_t space = stem.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto id = parse_decimal_int64(stem.substr(0, space));
  auto uuid = platform::normalize_uuid(trim_white_space(stem.substr(space + 1)));
  if (!id || !uuid) return std::nullopt;
  return std::pair(*id, std::move(*uuid));
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Already in the normalised form, as Engine DJ writes its UUIDs.
bool is_normalised_uuid(std::string_view text) {
  // 32 hex digits and 4 hyphens make 36 characters; the hyphens stand at 8, 13, 18 and 23.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_lower_hex(text[i])) return false;
  }
  return true;
}

// A catalog asks once per track, so the common form is looked up as it is.
bool holds(const StemsIndex& index, std::int64_t id, std::string_view uuid) {
  if (index.empty()) return false;
  // The index's transparent hash and equality take the string_view as it is, so this path
  // allocates no string.
  if (is_normalised_uuid(uuid)) return index.contains(std::pair{id, uuid});
  const auto normalised = platform::normalize_uuid(uuid);
  return normalised && index.contains(std::pair{id, std::string_view(*normalised)});
}

}  // namespace

StemsIndex scan_stems(const fs::path& library_folder) {
  StemsIndex index;
  detail::walk_side_files(library_folder / kStemsFolderName,
                          [&](std::string_view name, std::optional<std::uintmax_t> size) {
                            if (!size || *size == 0) return;
                            if (auto key = stem_file_key(name)) index.insert(std::move(*key));
                          });
  return index;
}

bool has_stems(const StemsIndex& index, std::int64_t track_id, std::string_view library_uuid,
               std::int64_t origin_track_id, std::string_view origin_database_uuid) {
  // A track of this library names itself by both: one look-up does.
  const bool same = track_id == origin_track_id && library_uuid == origin_database_uuid;
  // The texts are compared as stored, so one UUID in two letter cases costs a second look-up but
  // does not change the answer.
  return holds(index, track_id, library_uuid) || (!same && holds(index, origin_track_id, origin_database_uuid));
}

StemsLookup::StemsLookup(StemsIndex index) : index_(std::move(index)) {
  // Reads the member index_, as the parameter has been moved from; index_ is declared before ids_
  // and is complete here.
  ids_.reserve(index_.size());
  // An id paired with several UUIDs is listed once for each, which the binary search tolerates.
  for (const auto& [id, uuid] : index_) ids_.push_back(id);
  std::sort(ids_.begin(), ids_.end());
}

bool StemsLookup::has_stems(std::int64_t track_id, std::string_view library_uuid, std::int64_t origin_track_id,
                            std::string_view origin_database_uuid) const {
  const auto named = [&](std::int64_t id) { return std::binary_search(ids_.begin(), ids_.end(), id); };
  // When neither id is listed, no pair can match, so the answer is already false; a listed id
  // still needs its UUID compared below.
  if (!named(track_id) && !named(origin_track_id)) return false;
  // Qualified, because the plain name would find this member and not the free function.
  return library::has_stems(index_, track_id, library_uuid, origin_track_id, origin_database_uuid);
}

}  // namespace vaskel::library

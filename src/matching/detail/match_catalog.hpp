// The catalog as one call of the matcher sees it: each track's key id and
// file-name pair, the two exact indexes over the normalised tags, and, once
// a line needs the fuzzy search, every distinct artist and title text
// normalised once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/catalog_track.hpp"
#include "matching/detail/file_name_pair.hpp"
#include "matching/detail/prepared_forms.hpp"

namespace vaskel::matching::detail {

inline constexpr std::uint32_t kNoText = UINT32_MAX;

class MatchCatalog {
 public:
  MatchCatalog(std::span<const library::CatalogTrack> tracks, std::size_t workers);

  std::span<const library::CatalogTrack> tracks() const { return tracks_; }
  std::size_t size() const { return tracks_.size(); }
  // Tracks with equal TrackKeys share an id.
  std::uint32_t key_id(std::size_t track) const { return key_ids_[track]; }

  // The tracks whose tags have this normal title (and artist form), in
  // catalog order.
  std::span<const std::uint32_t> tracks_titled(std::string_view normal_title) const;
  std::span<const std::uint32_t> tracks_by(std::string_view artist_form, std::string_view normal_title) const;

  // Normalises the texts that the fuzzy search compares; the accessors below
  // need it. Call once, before the lines are matched.
  void prepare_fuzzy_search(std::size_t workers);

  const WordIds& words() const { return words_; }
  std::size_t artist_count() const { return artists_.size(); }
  std::size_t title_count() const { return titles_.size(); }
  const PreparedForm& artist(std::uint32_t id) const { return artists_[id]; }
  const PreparedTitle& title(std::uint32_t id) const { return titles_[id]; }
  std::uint32_t tag_artist(std::size_t track) const { return tag_artist_[track]; }
  std::uint32_t tag_title(std::size_t track) const { return tag_title_[track]; }
  // kNoText for a track without a file-name pair.
  std::uint32_t pair_artist(std::size_t track) const { return pair_artist_[track]; }
  std::uint32_t pair_title(std::size_t track) const { return pair_title_[track]; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Index = std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;

  std::span<const library::CatalogTrack> tracks_;
  std::vector<std::uint32_t> key_ids_;
  std::vector<std::optional<FileNamePair>> pairs_;
  Index title_index_;
  Index artist_title_index_;

  WordIds words_;
  std::vector<PreparedForm> artists_;
  std::vector<PreparedTitle> titles_;
  std::vector<std::uint32_t> tag_artist_, tag_title_, pair_artist_, pair_title_;
};

}  // namespace vaskel::matching::detail

// The catalog as one call of the matcher sees it: each track's key id and
// file-name pair, the two exact indexes over the normalised tags, and, once
// a line needs the fuzzy search, every distinct artist and title text
// normalised once, with the tracks that use each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalog_track.hpp"
#include "matching/detail/file_name_pair.hpp"
#include "matching/detail/key_groups.hpp"
#include "matching/detail/prepared_forms.hpp"

namespace vaskel::matching::detail {

inline constexpr std::uint32_t kNoText = UINT32_MAX;

// What the fuzzy search reads of one track, by text id.
struct TrackTexts {
  std::uint32_t key = 0;                // tracks with equal TrackKeys share it
  std::uint32_t tag_artist = 0;
  std::uint32_t tag_title = 0;
  std::uint32_t pair_artist = kNoText;  // kNoText: no file-name pair
  std::uint32_t pair_title = kNoText;
};

class MatchCatalog {
 public:
  MatchCatalog(std::span<const library::CatalogTrack> tracks, std::size_t workers);
  MatchCatalog(const MatchCatalog&) = delete;
  MatchCatalog& operator=(const MatchCatalog&) = delete;

  std::span<const library::CatalogTrack> tracks() const { return tracks_; }
  std::size_t size() const { return tracks_.size(); }
  // Track key ids are below this.
  std::size_t key_count() const { return key_count_; }

  // The tracks whose tags have this normal title (and artist form), in
  // catalog order.
  std::span<const std::uint32_t> tracks_titled(std::string_view normal_title) const;
  std::span<const std::uint32_t> tracks_by(std::string_view artist_form, std::string_view normal_title) const;

  // What the fuzzy search needs: the file-name pairs and every distinct
  // artist and title text normalised, the titles with their cores. Call
  // once, before the lines are matched.
  void prepare_fuzzy_search(std::size_t workers);

  std::span<const TrackTexts> texts() const { return texts_; }
  const std::optional<FileNamePair>& pair(std::size_t track) const { return pairs_[track]; }
  const WordIds& words() const { return words_; }
  const FormTable& artists() const { return artists_; }
  // The tracks whose tags or file-name pair have this artist (title) text,
  // in catalog order; a track whose two artists (titles) are one text
  // appears twice.
  std::span<const std::uint32_t> tracks_with_artist(std::uint32_t artist) const {
    return artist_tracks_.of(artist);
  }
  std::span<const std::uint32_t> tracks_with_title(std::uint32_t title) const { return title_tracks_.of(title); }
  // Of one title id: its normal form and that of its title_core.
  const FormTable& titles() const { return titles_; }
  const FormTable& title_cores() const { return title_cores_; }

 private:
  struct KeyView {
    std::string_view database_uuid;
    std::int64_t origin_track_id;
    bool operator==(const KeyView&) const = default;
  };
  struct KeyViewHash {
    std::size_t operator()(const KeyView& key) const {
      return std::hash<std::string_view>{}(key.database_uuid) * 31 + static_cast<std::size_t>(key.origin_track_id);
    }
  };
  // An artist form and a normal title.
  struct ArtistTitle {
    std::string_view artist;
    std::string_view title;
    bool operator==(const ArtistTitle&) const = default;
  };
  struct ArtistTitleHash {
    std::size_t operator()(const ArtistTitle& key) const {
      return std::hash<std::string_view>{}(key.artist) * 31 + std::hash<std::string_view>{}(key.title);
    }
  };

  // Tracks grouped by a text id of theirs.
  struct TracksByText {
    std::vector<std::uint32_t> tracks;
    std::vector<std::size_t> begin;  // of each text in `tracks`, and the end
    std::span<const std::uint32_t> of(std::uint32_t text) const {
      return std::span<const std::uint32_t>(tracks).subspan(begin[text], begin[text + 1] - begin[text]);
    }
  };
  TracksByText tracks_by_text(std::size_t texts, std::uint32_t TrackTexts::*tag,
                              std::uint32_t TrackTexts::*pair) const;

  std::span<const library::CatalogTrack> tracks_;
  std::vector<std::optional<FileNamePair>> pairs_;
  std::vector<TrackTexts> texts_;
  std::size_t key_count_ = 0;
  std::vector<std::string> artist_forms_;   // normalize_artist of each track's artist
  std::vector<std::string> normal_titles_;  // normalize_text of each track's title
  std::optional<KeyGroups<std::string_view>> title_index_;
  std::optional<KeyGroups<ArtistTitle, ArtistTitleHash>> artist_title_index_;

  // Of each distinct artist text: its normalize_artist form; of each
  // distinct title text: its normal form and its title_core. The word ids
  // view these texts.
  std::vector<std::string> artist_forms_of_texts_, title_forms_, core_forms_;
  WordIds words_;
  FormTable artists_;
  TracksByText artist_tracks_;
  TracksByText title_tracks_;
  FormTable titles_;
  FormTable title_cores_;
};

}  // namespace vaskel::matching::detail

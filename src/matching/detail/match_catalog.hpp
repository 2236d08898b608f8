// The catalog as one call of the matcher sees it: each track's key id, the
// two exact indexes over the normalised tags, and, once a line needs the
// fuzzy search, every distinct artist and title text of the tags and the
// file-name pairs normalised once, with the tracks that use each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalog_track.hpp"
#include "library/text_numbers.hpp"
#include "matching/detail/file_name_pair.hpp"
#include "matching/detail/id_groups.hpp"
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
  // catalog order; none once the fuzzy search is prepared.
  std::span<const std::uint32_t> tracks_titled(std::string_view normal_title) const;
  std::span<const std::uint32_t> tracks_by(std::string_view artist_form, std::string_view normal_title) const;

  // What the fuzzy search needs: the file-name pairs and every distinct
  // artist and title text normalised, the titles with their cores. Call
  // once, after the last exact look-up: the exact indexes go, so that they
  // and the fuzzy search's tables are never held at once.
  void prepare_fuzzy_search(std::size_t workers);

  std::span<const TrackTexts> texts() const { return texts_; }
  const WordIds& words() const { return words_; }
  const FormTable& artists() const { return artists_; }
  // The tracks whose tags or file-name pair have this artist (title) text,
  // in catalog order, each once.
  std::span<const std::uint32_t> tracks_with_artist(std::uint32_t artist) const {
    return artist_tracks_.of(artist);
  }
  std::span<const std::uint32_t> tracks_with_title(std::uint32_t title) const { return title_tracks_.of(title); }

  // The distinct normal forms of the title texts and of their title_cores,
  // in one table: a core is often another title's normal form, and most
  // titles are their own core.
  const FormTable& title_forms() const { return title_forms_; }
  // Of one title text: the form ids of its normal form and of its core.
  std::uint32_t full_form(std::uint32_t title) const { return full_form_of_[title]; }
  std::uint32_t core_form(std::uint32_t title) const { return core_form_of_[title]; }
  // The title texts whose normal form (core) is this form.
  std::span<const std::uint32_t> titles_in_full(std::uint32_t form) const { return titles_by_full_.of(form); }
  std::span<const std::uint32_t> titles_in_core(std::uint32_t form) const { return titles_by_core_.of(form); }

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
  // An artist form's number and a normal title's.
  static std::uint64_t artist_title_key(std::uint32_t artist, std::uint32_t title) {
    return std::uint64_t{artist} << 32 | title;
  }

  // The tracks grouped by one kind of their text ids, tags and pairs.
  IdGroups tracks_by_text(std::size_t texts, std::uint32_t TrackTexts::*tag, std::uint32_t TrackTexts::*pair) const;
  // Of each distinct title text: its normal form and its title_core, views
  // of normal_titles_ or owned_forms_; needed only while the title forms
  // are laid out.
  struct TitleForms {
    std::vector<std::string_view> normal, core;
  };
  // The distinct artist and title texts of the tags and file-name pairs,
  // their ids in `texts_`, the artists' forms, and the titles' normal forms
  // and cores.
  TitleForms normalize_distinct_texts(std::size_t workers);
  // Takes the forms, which go as soon as they are grouped.
  void prepare_title_forms(TitleForms titles, std::size_t workers);

  std::span<const library::CatalogTrack> tracks_;
  std::vector<TrackTexts> texts_;
  std::size_t key_count_ = 0;
  std::string_view artist_form(std::size_t track) const { return artist_forms_.text(artist_form_of_[track]); }
  std::string_view normal_title(std::size_t track) const { return normal_titles_.text(normal_title_of_[track]); }

  // normalize_artist of the tracks' artists and normalize_text of their
  // titles, each distinct form once, and each track's by number (these
  // last until the fuzzy search is prepared).
  library::TextNumbers artist_forms_, normal_titles_;
  std::vector<std::uint32_t> artist_form_of_, normal_title_of_;
  IdGroups tracks_by_title_;  // by normal title number
  std::optional<KeyGroups<std::uint64_t>> artist_title_index_;

  // Of each distinct artist text: its normalize_artist form. The distinct
  // title forms view these, the tracks' normal titles and owned_forms_,
  // until they are laid out.
  std::vector<std::string> artist_forms_of_texts_;
  library::TextNumbers owned_forms_;  // the title forms no track's tags gave
  WordIds words_;
  FormTable artists_;
  IdGroups artist_tracks_;
  IdGroups title_tracks_;
  FormTable title_forms_;
  std::vector<std::uint32_t> full_form_of_, core_form_of_;
  IdGroups titles_by_full_, titles_by_core_;
};

}  // namespace vaskel::matching::detail

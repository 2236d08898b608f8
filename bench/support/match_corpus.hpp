// Seeded random catalogs and track lists for comparing matchers: words with
// accents, digits and version words, featuring artists, bracket groups,
// version suffixes, file names with copy counters and noise, shared track
// keys; lines exact or misspelt, reversed, without artist, decorated, junk,
// or in the mixed forms users write.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalog_track.hpp"

namespace vaskel::testing {

// The title words of an electronic-music collection: versions, label
// compilations and a few dozen common words, which nearly every title
// shares with many others.
inline constexpr std::array<std::string_view, 50> kCollectionTitleWords = {
    "Original", "Extended", "Mix",      "Remix",    "Edit",     "Dub",     "Vocal",   "Club",
    "Radio",    "Instrumental", "Vol",  "Presents", "Sessions", "Essentials", "Records", "Love",
    "Night",    "Dance",    "Deep",     "House",    "Sun",      "Heart",   "Feel",    "Time",
    "Life",     "Light",    "Dream",    "Fire",     "Music",    "Soul",    "Rhythm",  "Bass",
    "Groove",   "Summer",   "Paradise", "Ocean",    "Star",     "Moon",    "City",    "Sky",
    "Wild",     "Free",     "Body",     "Control",  "Forever",  "Together", "Higher", "Dark",
    "Energy",   "Anthem"};

struct CatalogShape {
  std::size_t tracks = 200;
  std::size_t artists = 40;        // distinct artist names
  std::size_t title_words = 40;    // made-up title words beside the fixed ones
  std::size_t artist_words = 30;   // made-up artist words
  bool odd_texts = true;           // empty tags, punctuation-only names, shared keys
  // Titles of one to four of kCollectionTitleWords, many with a version or
  // another artist's remix, every file in one folder: the shape of an
  // electronic-music collection. Otherwise titles of the made-up words.
  bool collection = false;
};

std::vector<library::CatalogTrack> generate_catalog(std::uint64_t seed, const CatalogShape& shape);

// Shares of line kinds; they need not add up to 1.
struct LineMix {
  double exact = 1;               // "Artist - Title" as the tags say
  double fuzzy_with_artist = 1;   // artist and title changed so that no exact look-up finds them
  double without_artist = 1;      // the title alone, changed so that no exact look-up finds it
  double free_form = 1;           // anything: reversed, dashes, decoration, junk, repeats
  double blank = 0.1;
  double mixed_forms = 0;         // a track as users write it: accents, feat., versions, typos, reversed
  double junk = 0;                // words that no track uses, with or without an artist
  // A track's artist or title (or both, or the title alone) with as many
  // letters changed as put its character score at 0.55, 0.70, 0.90 or 0.92,
  // or one change more or fewer.
  double threshold_edges = 0;
  // A track's artist or title with a word added, dropped or changed.
  double word_edges = 0;
};

// Lines most of which end ambiguous or find nothing (about 70 % against
// the generated catalogs), in mixed forms, about one in twelve asked exactly.
LineMix mostly_unsure_lines();

std::string generate_track_list(std::uint64_t seed, std::span<const library::CatalogTrack> catalog,
                                std::size_t lines, const LineMix& mix);

// Distinct long lines of the catalog's artists and words, as a DJ's notes
// or a pasted tracklist hold them: "A1 & A2 - Title (A3 Remix)" with about a
// dozen words more, as many as `bytes` bytes hold.
std::string generate_long_lines(std::uint64_t seed, std::span<const library::CatalogTrack> catalog,
                                std::size_t bytes);

// Up to `count` tracks of `catalog` whose artist and title, normalised, no
// other track shares, spread evenly over it: asked "Artist - Title", each
// is matched exactly and alone.
std::vector<library::CatalogTrack> distinct_exact_tracks(std::span<const library::CatalogTrack> catalog,
                                                         std::size_t count);

}  // namespace vaskel::testing

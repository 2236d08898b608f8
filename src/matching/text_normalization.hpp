// The normal forms through which every comparison of the matching goes: a
// form of letters, digits and single spaces, an artist form without the
// featuring words, the core of a title without its version decoration, and
// the split of an "artist - title" text. Pure functions of their input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaskel::matching {

// NFKD, combining marks dropped, letters and digits lower-cased, every other
// character a word break; words joined by single spaces. A text without
// letters or digits gives the empty text.
std::string normalize_text(std::string_view text);

// normalize_text without the words "ft", "feat" and "featuring"; the featured
// artist's own name stays.
std::string normalize_artist(std::string_view text);

// Whether a whole word of the text's normal form is a version word ("remix",
// "edit", "feat", ...); "Remixes" has none, "Radio-Edit" two.
bool has_version_word(std::string_view text);

struct ArtistTitle {
  std::optional<std::string> artist;  // none when the text has no separator or nothing before it
  std::string title;                  // may be empty
  bool operator==(const ArtistTitle&) const = default;
};

// Splits at the first " - "; only without one at the first " – ", and only
// without either at the first " — ". Both parts trimmed.
ArtistTitle split_artist_title(std::string_view text);

// The same split as views into `text`.
struct ArtistTitleView {
  std::optional<std::string_view> artist;
  std::string_view title;
};
ArtistTitleView split_artist_title_view(std::string_view text);

// The normal form of a title without one trailing version suffix
// ("Song - Radio Edit"), without bracket groups that hold a version word or
// begin with "with", and without a trailing version phrase ("Song Original
// Mix 2" gives "song"). A title that is only a version phrase gives the empty
// text.
std::string title_core(std::string_view title);
// The same, given the title's normalize_text form.
std::string title_core(std::string_view title, std::string_view normal_form);

}  // namespace vaskel::matching

#include "matching/text_normalization.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include <unicode/normalizer2.h>
#include <unicode/utf8.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/text.hpp"
#include "matching/detail/code_points.hpp"

namespace vaskel::matching {

namespace {

// In priority order: each is one ASCII space, a dash and one ASCII space.
constexpr std::array<std::string_view, 3> kTitleSeparators = {" - ", " \u2013 ", " \u2014 "};

constexpr std::array<std::string_view, 3> kFeatureWords = {"ft", "feat", "featuring"};

constexpr std::array<std::string_view, 21> kVersionWords = {
    "ft",       "mix",      "club",     "edit",      "feat",       "live",      "album",
    "promo",    "radio",    "remix",    "theme",     "deluxe",     "rework",    "version",
    "acoustic", "extended", "original", "remaster",  "featuring",  "remastered", "soundtrack"};

// Searched in this order: the first phrase that ends the core wins, so "club
// mix" takes "Extended Club Mix" before "extended club mix" is tried.
constexpr std::array<std::string_view, 19> kVersionPhrases = {
    "acoustic version", "album version", "club mix",      "deluxe version",
    "extended club mix", "extended mix", "extended version", "live version",
    "original mix",     "original version", "promo edit",  "radio edit",
    "radio mix",        "radio version",  "remastered",    "remastered version",
    "remix",            "soundtrack version", "single version"};

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_mark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

bool is_alphanumeric(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

// Appends one letter or digit, preceded by the word break that came before
// it (never at the start).
class NormalFormWriter {
 public:
  explicit NormalFormWriter(std::size_t size_hint) { out_.reserve(size_hint); }
  void word_break() { pending_break_ = !out_.empty(); }
  void code_point(char32_t c) {
    flush_break();
    detail::append_utf8(out_, c);
  }
  std::string take() { return std::move(out_); }

 private:
  void flush_break() {
    if (pending_break_) out_ += ' ';
    pending_break_ = false;
  }
  std::string out_;
  bool pending_break_ = false;
};

const icu::Normalizer2& nfkd() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* instance = icu::Normalizer2::getNFKDInstance(status);
  // Only a broken ICU installation lacks its NFKD data.
  if (U_FAILURE(status) || instance == nullptr) {
    throw std::runtime_error("Unicode normalisation data is not available.");
  }
  return *instance;
}

std::string join_words(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::string_view word : words) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

bool is_ascii_digits(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A bracket group that only decorates the title: a version, or "with ...".
bool is_decoration_group(std::string_view group) {
  if (has_version_word(group)) return true;
  const std::string normal = normalize_text(group);
  return normal == "with" || normal.starts_with("with ");
}

char closer_of(char opener) {
  switch (opener) {
    case '(': return ')';
    case '[': return ']';
    default: return '}';
  }
}

// Bracket groups do not nest: inside a group only its own closer counts.
// The brackets are ASCII, so a byte scan never cuts a character.
std::string without_decoration_groups(std::string_view title) {
  std::string out;
  std::string group;
  bool in_group = false;
  for (char c : title) {
    if (!in_group) {
      if (c == '(' || c == '[' || c == '{') {
        in_group = true;
        group.assign(1, c);
      } else {
        out += c;
      }
      continue;
    }
    group += c;
    if (c == closer_of(group.front())) {
      out += is_decoration_group(group) ? std::string(" ") : group;
      in_group = false;
    }
  }
  if (in_group) out += group;
  return out;
}

std::string_view without_version_suffix(std::string_view title) {
  for (std::string_view separator : kTitleSeparators) {
    const std::size_t at = last_place_of(title, separator);
    if (at == std::string_view::npos) continue;
    if (has_version_word(title.substr(at + separator.size()))) {
      return trim_white_space(title.substr(0, at));
    }
  }
  return title;
}

// Steps after the decoration: the version phrase that ends the normal form,
// trailing numbers aside, goes; else the normal form stays whole.
std::string core_of_normal_form(std::string normal) {
  // Trailing numbers are ignored for the phrase test only.
  std::string_view core = normal;
  while (!core.empty()) {
    const std::size_t space = core.rfind(' ');
    if (!is_ascii_digits(space == std::string_view::npos ? core : core.substr(space + 1))) break;
    core = space == std::string_view::npos ? std::string_view() : core.substr(0, space);
  }
  for (std::string_view phrase : kVersionPhrases) {
    if (core == phrase) return "";
    if (!core.ends_with(phrase)) continue;
    const std::string_view before = trim_white_space(core.substr(0, core.size() - phrase.size()));
    if (!before.empty()) return std::string(before);
  }
  return normal;
}

}  // namespace

std::string normalize_text(std::string_view text) {
  // ASCII is its own NFKD form, holds no marks, and its letters and digits
  // are exactly the alphanumerics among it. Each byte written stands for
  // one read (a space for the run of others before a letter or digit), so
  // the form is written in place, without a test of room per byte.
  if (is_ascii(text)) {
    std::string out(text.size(), ' ');
    std::size_t size = 0;
    bool word_break = false;
    for (char c : text) {
      if (!is_ascii_alphanumeric(c)) {
        word_break = size > 0;
        continue;
      }
      if (word_break) ++size;  // the space already there
      word_break = false;
      out[size++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out.resize(size);
    return out;
  }
  NormalFormWriter writer(text.size());
  // Canonical reordering only moves characters of a non-zero combining
  // class, and each of those is a combining mark, which this form drops: so
  // each code point's own decomposition gives what the whole text's NFKD
  // gives. ICU reorders a long run of marks of alternating classes in
  // quadratic time; code point by code point stays linear.
  const icu::Normalizer2& decomposition = nfkd();
  icu::UnicodeString parts;  // its inline buffer holds every decomposition
  const auto add = [&](UChar32 c) {
    if (is_mark(c)) return;
    if (!is_alphanumeric(c)) {
      writer.word_break();
      return;
    }
    // After NFKD the simple lower-case mapping equals the full one for every
    // alphanumeric (the one exception, U+0130, has decomposed); it also needs
    // no context, unlike the final sigma of a string-wide lower-casing.
    writer.code_point(static_cast<char32_t>(u_tolower(c)));
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;  // as ICU's own conversion of ill-formed bytes
    if (!decomposition.getDecomposition(c, parts)) {
      add(c);
      continue;
    }
    for (std::int32_t k = 0; k < parts.length();) {
      const UChar32 part = parts.char32At(k);
      k += U16_LENGTH(part);
      add(part);
    }
  }
  return writer.take();
}

std::string normalize_artist(std::string_view text) {
  const std::string normal = normalize_text(text);
  std::vector<std::string_view> words = detail::normal_words(normal);
  std::erase_if(words, [](std::string_view word) { return is_one_of(word, kFeatureWords); });
  return join_words(words);
}

bool has_version_word(std::string_view text) {
  const std::string normal = normalize_text(text);
  for (std::string_view word : detail::normal_words(normal)) {
    if (is_one_of(word, kVersionWords)) return true;
  }
  return false;
}

ArtistTitleView split_artist_title_view(std::string_view text) {
  for (std::string_view separator : kTitleSeparators) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) continue;
    const std::string_view artist = trim_white_space(text.substr(0, at));
    return {artist.empty() ? std::nullopt : std::optional<std::string_view>(artist),
            trim_white_space(text.substr(at + separator.size()))};
  }
  return {std::nullopt, trim_white_space(text)};
}

ArtistTitle split_artist_title(std::string_view text) {
  const ArtistTitleView split = split_artist_title_view(text);
  return {split.artist ? std::optional<std::string>(*split.artist) : std::nullopt, std::string(split.title)};
}

std::string title_core(std::string_view title) {
  return core_of_normal_form(normalize_text(without_decoration_groups(without_version_suffix(title))));
}

std::string title_core(std::string_view title, std::string_view normal_form) {
  // Without a separator or an opening bracket the title has no decoration
  // to take away.
  const bool plain = std::none_of(kTitleSeparators.begin(), kTitleSeparators.end(),
                                  [&](std::string_view separator) { return title.find(separator) != title.npos; }) &&
                     std::none_of(title.begin(), title.end(), [](char c) { return c == '(' || c == '[' || c == '{'; });
  return plain ? core_of_normal_form(std::string(normal_form)) : title_core(title);
}

}  // namespace vaskel::matching

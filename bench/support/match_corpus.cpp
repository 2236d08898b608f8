/*
 * Generates, from a seed, a catalog of tracks and the track lists to be matched against it.
 * generate_catalog builds word pools, artist names from the words, and tracks from both;
 * generate_track_list then picks a track for each line and passes it to one of the line makers by
 * weight. The matching code's own normal forms tell the generators whether a line still matches
 * exactly and how many letters to change to land near a threshold. Within one call all draws come
 * from a single engine, so a draw added, removed or moved changes what is generated after it for
 * the same seed.
 */
#include "support/match_corpus.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <random>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "matching/detail/code_points.hpp"
#include "matching/detail/similarity_formulas.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::testing {

namespace {

using library::CatalogTrack;

// Words that exercise the normal forms: accents, letters outside Latin,
// full-width forms, digits, version and featuring words.
constexpr std::array<std::string_view, 34> kFixedWords = {
    "Café",  "Noir",   "Ünïcode", "Žltá",   "Łódź",   "Straße", "Ｆｕｌｌ", "日本",
    "Σοφία", "Mix",    "Remix",   "Edit",   "Radio",  "Club",   "Live",   "Version",
    "Original", "Extended", "2",  "1999",   "01",     "Chapter",   "with",   "feat",
    "Love",  "Night",  "Sun",     "Heart",  "Blue",   "Monday", "İstanbul", "Ⅻ",
    "x²",    "Remixes"};

// A "{}" is the hole that filled() puts an artist in; " {Club Mix}" has none and is appended as it
// stands.
constexpr std::array<std::string_view, 12> kDecorations = {
    " (Extended Mix)", " - Radio Edit", " [2019 Remaster]", " (feat. {})", " (Chapter 2)", " 2",
    " (with {})",      " (Live",        " {Club Mix}",      " – Original Mix", " (Remix)", " - Chapter 3"};

// The empty entry leaves one pick in six without noise.
constexpr std::array<std::string_view, 6> kNoise = {" (Official Video)", " [Lyrics]", " (Lyric Video)",
                                                     " - Official Video", " (official audio)", ""};

// Each begins with a lower-case ASCII letter, which made_up_word relies on for its capital.
constexpr std::array<std::string_view, 24> kSyllables = {
    "ka", "lo", "mi", "ra", "tu", "ve", "zo", "ni", "be", "da", "fi", "go",
    "ha", "je", "ku", "le", "mo", "nu", "pa", "ri", "sa", "to", "vi", "ze"};

// Draws by plain modulo on the engine, whose sequence the standard fixes; the results of the
// standard distributions may differ from one library to another.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // below(0) is 0 and uses up no draw. That is no valid index into an empty container, so pick
  // needs at least one item.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(engine_() % n); }
  // Works in millionths: chance(0.03) holds for the remainders 0 to 29,999.
  bool chance(double p) { return static_cast<double>(engine_() % 1000000) < p * 1000000.0; }
  template <class T>
  const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& items) { return items[below(N)]; }

 private:
  std::mt19937_64 engine_;
};

// Needs at least one syllable, since the first letter is made a capital: "ka" and "lo" give
// "Kalo".
std::string made_up_word(Random& random, std::size_t syllables) {
  std::string word;
  for (std::size_t i = 0; i < syllables; ++i) word += random.pick(kSyllables);
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Gives `count` distinct made-up words of min_syllables to min_syllables + 2 syllables, after the
// fixed words if asked for. The fixed words come on top: a count of 100 with them gives 134 words.
std::vector<std::string> word_pool(Random& random, std::size_t count, std::size_t min_syllables,
                                   bool with_fixed) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> words;
  if (with_fixed) {
    for (std::string_view word : kFixedWords) words.emplace_back(word);
  }
  // Ends only once enough distinct words have turned up, so `count` must stay well below the
  // spellings possible. From 2 syllables up these are 24^2 + 24^3 + 24^4 = 346,176.
  while (seen.size() < count) {
    std::string word = made_up_word(random, min_syllables + random.below(3));
    if (seen.insert(word).second) words.push_back(std::move(word));
  }
  return words;
}

// Picks one to max_words words, and the same word may come twice; a max_words of 0 still gives
// one. `words` must not be empty.
std::string phrase(Random& random, const std::vector<std::string>& words, std::size_t max_words) {
  std::string out;
  const std::size_t count = 1 + random.below(max_words);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += random.pick(words);
  }
  return out;
}

// Fills the first hole only; a pattern without one comes back unchanged.
std::string filled(std::string_view pattern, const std::string& value) {
  std::string out(pattern);
  const std::size_t hole = out.find("{}");
  if (hole != std::string::npos) out.replace(hole, 2, value);
  return out;
}

std::string artist_name(Random& random, const std::vector<std::string>& words, bool odd) {
  if (odd && random.chance(0.03)) return random.chance(0.5) ? "" : "!!!";
  std::string name = phrase(random, words, 3);
  if (random.chance(0.1)) name += (random.chance(0.5) ? " feat. " : " & ") + phrase(random, words, 2);
  if (random.chance(0.05)) name += " ft " + phrase(random, words, 1);
  return name;
}

std::string file_name(Random& random, const std::string& artist, const std::string& title) {
  // The first two of the seven shapes are blank on purpose: make_track stores such a name as it is
  // but builds the path from another.
  switch (random.below(7)) {
    case 0: return "";
    case 1: return "  ";
    case 2: return title + ".mp3";
    case 3: return artist + " - " + title + std::string(random.pick(kNoise)) + " (2).mp3";
    case 4: return artist + " \u2013 " + title + " [1].flac";
    case 5: return artist + " - " + title + ".m4a";
    default: return "." + artist + " - " + title;
  }
}

// A collection's title: one to four of its words, many with a version or
// another artist's remix.
std::string collection_title(Random& random, const std::vector<std::string>& artists) {
  std::string title;
  for (std::size_t i = 0, count = 1 + random.below(4); i < count; ++i) {
    if (i > 0) title += ' ';
    title += random.pick(kCollectionTitleWords);
  }
  // Rolls 3 to 5 add nothing, so about half of the titles stay plain.
  switch (random.below(6)) {
    case 0: return title + " (Extended Mix)";
    case 1: return title + " (Original Mix)";
    case 2: return title + " (" + random.pick(artists) + " Remix)";
    default: return title;
  }
}

// The generated texts are kept in one store that every track of the catalog
// holds, as the catalog's own tracks hold theirs.
CatalogTrack make_track(Random& random, library::CatalogTexts& texts, const std::vector<std::string>& artists,
                        const std::vector<std::string>& title_words, std::size_t index, const CatalogShape& shape) {
  const bool odd = shape.odd_texts;
  CatalogTrack track;
  // Values drawn from a small set, as here and for the artist, go through share; texts put
  // together for this track go through keep.
  track.database_uuid = texts.share("db-" + std::to_string(random.below(3)));
  track.origin_track_id = static_cast<std::int64_t>(index + 1);
  const std::string& artist = random.pick(artists);
  std::string title = shape.collection ? collection_title(random, artists) : phrase(random, title_words, 4);
  if (!shape.collection && random.chance(0.3)) title += filled(random.pick(kDecorations), random.pick(artists));
  // Comes after the decoration, so that an odd title is wholly empty or punctuation and not
  // followed by a suffix.
  if (odd && random.chance(0.02)) title = random.chance(0.5) ? "" : "?!";
  const std::string filename = file_name(random, artist, title);
  // The search finds nothing in an empty name and in one of blanks alone. The path then ends in a
  // name made from artist and title, while the track's filename stays blank, so the two fields
  // disagree for these tracks.
  const std::string stored_name = filename.find_first_not_of(' ') == std::string::npos
                                      ? artist + " - " + title + std::string(random.pick(kNoise)) + ".mp3"
                                      : filename;
  // A collection keeps its files flat below Music. Otherwise about one path in five has a drive
  // letter and backslashes, and the rest have a folder for the artist.
  std::string path = shape.collection        ? "Music/" + stored_name
                     : random.chance(0.2)    ? "C:\\Music\\" + stored_name
                                             : "Music/" + artist + "/" + stored_name;
  // Replaces the finished path by none at all or by a folder without a file name.
  if (odd && random.chance(0.02)) path = random.chance(0.5) ? "" : "Music/";
  track.artist = texts.share(artist);
  track.title = texts.keep(title);
  track.filename = texts.keep(filename);
  track.path = texts.keep(path);
  track.album = texts.keep(phrase(random, title_words, 2));
  track.cue_point_count = random.below(9);
  if (random.chance(0.7)) track.last_played = 1700000000 + static_cast<std::int64_t>(random.below(100000));
  track.stems = random.chance(0.3);
  return track;
}

// Changes a text so that it stays recognisable: a letter dropped, doubled or
// swapped, the case changed, accents lost, a word added.
std::string misspelt(Random& random, std::string text) {
  // Returns early because there is no character to pick at below(0).
  if (text.empty()) return "x";
  switch (random.below(5)) {
    case 0: {
      const std::size_t at = random.below(text.size());
      // Only ASCII bytes are edited in place: removing, doubling or replacing one byte of a
      // multi-byte UTF-8 letter would break the encoding. When the draw hits such a byte, a letter
      // is added at one end of the text instead.
      if (static_cast<unsigned char>(text[at]) < 0x80) text.erase(at, 1);
      else text += "e";
      break;
    }
    case 1: {
      const std::size_t at = random.below(text.size());
      if (static_cast<unsigned char>(text[at]) < 0x80) text.insert(at, 1, text[at]);
      else text += "s";
      break;
    }
    case 2: {
      const std::size_t at = random.below(text.size());
      if (static_cast<unsigned char>(text[at]) < 0x80) text[at] = 'q';
      else text = "Q" + text;
      break;
    }
    case 3: text += " Remix"; break;
    default: text += "s"; break;
  }
  return text;
}

std::string free_form_line(Random& random, const CatalogTrack& track, const std::string& earlier) {
  const std::string artist(track.artist), title(track.title);
  // The shapes include swapped sides, long dashes, stray blanks and tabs, a side that is missing
  // or only punctuation, and a line with two separators.
  switch (random.below(12)) {
    case 0: return title + " - " + artist;
    case 1: return artist + " \u2013 " + title;
    case 2: return artist + " \u2014 " + title + " (Extended Mix)";
    case 3: return "  " + artist + "  -  " + title + "\t";
    case 4: return "!!! - " + title;
    case 5: return artist + " -";
    case 6: return " - " + title;
    // Repeats the list's last line that was not empty, which puts duplicates into the list; before
    // there is one, the title is used.
    case 7: return earlier.empty() ? title : earlier;
    case 8: return "?! - ...";
    case 9: return artist + " feat. Someone - " + title + " - Radio Edit";
    case 10: return title + " [Official Video]";
    default: return artist + " - " + title + " 2";
  }
}

// A title holding a separator would be read as artist and title.
std::string without_separators(std::string title) {
  for (std::string_view separator : {" - ", " \u2013 ", " \u2014 "}) {
    // Searches again from the start after each replacement, because one can leave another
    // separator behind: "a - - b" becomes "a - b" and then "a b". Each step shortens the title, so
    // the loop ends.
    for (std::size_t at; (at = title.find(separator)) != std::string::npos;) title.replace(at, separator.size(), " ");
  }
  return title;
}

constexpr std::array<std::string_view, 10> kVersionSuffixes = {
    " - Radio Edit", " (Extended Mix)", " [Remastered]", " (Original Mix)", " - Live",
    " (Club Mix)",   " (VIP Remix)",    " (Acoustic Version)", " [2019 Remaster]", " - Extended Version"};

// ASCII vowels (and c) with accents, as a careful typist or a tag editor
// writes them; the normal forms drop the accents again.
std::string accented(Random& random, const std::string& text) {
  static constexpr std::array<std::pair<char, std::string_view>, 6> kAccents = {
      {{'a', "\u00E1"}, {'e', "\u00E8"}, {'i', "\u00EF"}, {'o', "\u00F4"}, {'u', "\u00FC"}, {'c', "\u00E7"}}};
  std::string out;
  for (const char c : text) {
    // Compares single bytes. The bytes of a multi-byte UTF-8 letter match none of the ASCII keys
    // and are copied unchanged.
    const auto accent = std::find_if(kAccents.begin(), kAccents.end(), [&](const auto& a) { return a.first == c; });
    if (accent != kAccents.end() && random.chance(0.5)) {
      out += accent->second;
    } else {
      out += c;
    }
  }
  return out;
}

// Touches a to z only, whatever the locale, so UTF-8 letters stay whole: "Café" gives "CAFé".
std::string ascii_upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A track asked for as users write it: up to two of accents, a featured
// artist, a version suffix, another dash or upper case, which the normal
// forms and title cores see through; and mostly one change that they do
// not: a typo, the sides swapped, the artist left out.
std::string mixed_form_line(Random& random, std::span<const CatalogTrack> catalog, const CatalogTrack& track) {
  std::string artist = track.artist.empty() ? "Various" : std::string(track.artist);
  std::string title = without_separators(std::string(track.title));
  std::string separator = " - ";
  // Only noted here and applied to the finished line, so that text added later is in upper case
  // too.
  bool upper = false;
  // None, one or two changes; the same kind may come twice, which can leave a title with two
  // suffixes.
  for (std::size_t changes = random.below(3); changes > 0; --changes) {
    switch (random.below(6)) {
      case 0: title = accented(random, title); artist = accented(random, artist); break;
      case 1:
        artist += (random.chance(0.5) ? " feat. " : " ft. ") + std::string(catalog[random.below(catalog.size())].artist);
        break;
      case 2: title += " (feat. " + std::string(catalog[random.below(catalog.size())].artist) + ")"; break;
      case 3: case 4: title += random.pick(kVersionSuffixes); break;
      default:
        if (random.chance(0.5)) {
          separator = random.chance(0.5) ? " \u2013 " : " \u2014 ";
        } else {
          upper = true;
        }
        break;
    }
  }
  // The changes so far live in artist, title and separator, so the rebuilt lines below keep them
  // and add one more change on top. About 15 lines in 100 skip that step.
  std::string line = artist + separator + title;
  if (random.chance(0.85)) {
    switch (random.below(5)) {
      case 0: case 1: line = artist + separator + misspelt(random, title); break;
      case 2: line = misspelt(random, artist) + separator + title; break;
      case 3: line = title + separator + artist; break;
      default: line = title; break;
    }
  }
  return upper ? ascii_upper_case(std::move(line)) : line;
}

// Words of syllables that no generated name uses, now and then with a
// track number or punctuation: lines that find nothing.
std::string junk_line(Random& random) {
  static constexpr std::array<std::string_view, 8> kStrange = {"qu", "xy", "wo", "pf", "zh", "yx", "ow", "gw"};
  const auto word = [&] {
    std::string w;
    // Two or three syllables, so there is a first letter to make a capital: "qu" and "pf" give
    // "Qupf".
    for (std::size_t i = 0, n = 2 + random.below(2); i < n; ++i) w += random.pick(kStrange);
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  };
  std::string title = word();
  for (std::size_t i = random.below(3); i > 0; --i) title += " " + word();
  if (random.chance(0.2)) title += " " + std::to_string(1 + random.below(20));
  if (random.chance(0.1)) title += " ?!";
  return random.chance(0.6) ? word() + " - " + title : title;
}

// `text` with `edits` of its ASCII letters, at distinct places, replaced by
// a letter that is none of its own: the normal form keeps its length, and
// its edit distance to the old one is `edits` at most (all letters when
// there are fewer).
std::string with_letters_changed(Random& random, std::string text, std::size_t edits) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast is needed because isalpha is undefined for a negative char, which UTF-8 bytes are
    // where char is signed.
    if (std::isalpha(static_cast<unsigned char>(text[i]))) letters.push_back(i);
  }
  for (std::size_t n = std::min(edits, letters.size()); n > 0; --n) {
    const std::size_t pick = random.below(letters.size());
    char& letter = text[letters[pick]];
    // A letter that is already 'q' or 'X' may be replaced by itself; it still counts as an edit,
    // which is how the distance can end below `edits`.
    letter = std::islower(static_cast<unsigned char>(letter)) ? 'q' : 'X';
    // Removes the place from the list and not the letter from the text, so the other indexes stay
    // right and no place is picked twice.
    letters.erase(letters.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return text;
}

constexpr std::array<double, 4> kThresholds = {0.55, 0.70, 0.90, 0.92};

// `text` changed by as many letters as put the character score of its
// normal form (by `normal`) at one of the thresholds, or one letter either
// side of it.
template <class Normal>
std::string at_threshold_edge(Random& random, const std::string& text, Normal normal) {
  // Counted in code points of the normal form and not in bytes of `text`: accented letters take
  // several bytes, and normalising can change the length.
  const std::size_t length = matching::detail::code_point_count(normal(text));
  if (length == 0) return text;
  const double threshold = random.pick(kThresholds);
  const auto edge = matching::detail::largest_distance_reaching(threshold, length);
  // With an edge of 3 the draw asks for 2, 3 or 4 edits. With an edge of 0 it could give -1, which
  // the cast to size_t would turn into a huge number; the lower bound of 1 prevents that and asks
  // for at least one edit.
  const std::ptrdiff_t edits = std::max<std::ptrdiff_t>(1, edge + static_cast<std::ptrdiff_t>(random.below(3)) - 1);
  return with_letters_changed(random, text, static_cast<std::size_t>(edits));
}

std::string threshold_edge_line(Random& random, const CatalogTrack& track) {
  const std::string artist = track.artist.empty() ? "Someone" : std::string(track.artist);
  std::string title = without_separators(std::string(track.title));
  // Each side is measured in the normal form that exact_key uses for it, as an artist and a title
  // are normalised by different functions.
  const auto artist_form = [](const std::string& text) { return matching::normalize_artist(text); };
  const auto title_form = [](const std::string& text) { return matching::normalize_text(text); };
  switch (random.below(4)) {
    case 0: return at_threshold_edge(random, artist, artist_form) + " - " + title;
    case 1: return artist + " - " + at_threshold_edge(random, title, title_form);
    case 2: return at_threshold_edge(random, artist, artist_form) + " - " + at_threshold_edge(random, title, title_form);
    default: return at_threshold_edge(random, title, title_form);
  }
}

// The words of `text` with one added (from `pool`), dropped or changed.
std::string with_word_changed(Random& random, const std::string& text, std::span<const std::string_view> pool) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    // Without a further blank, find gives npos and the minimum turns it into the end of the text.
    // Pieces of no length, from blanks in a row, are skipped.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::string other(pool[random.below(pool.size())]);
  // One place more than there are words, so that an insertion can also append. The other two cases
  // pull that place back to the last word: of three words, places 2 and 3 both mean the third,
  // which is therefore hit twice as often as the first.
  const std::size_t at = random.below(words.size() + 1);
  // Without words the only possible change is to add one, as the other cases index into the list.
  // Dropping the only word gives an empty text.
  switch (words.empty() ? 0 : random.below(3)) {
    case 0: words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), other); break;
    case 1: words.erase(words.begin() + static_cast<std::ptrdiff_t>(std::min(at, words.size() - 1))); break;
    default: words[std::min(at, words.size() - 1)] = other; break;
  }
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The words put in come from artists of the catalog or from the collection's title words, so a
// changed side is still made of words that other tracks may hold, unlike a misspelt one.
std::string word_edge_line(Random& random, const CatalogTrack& track, std::span<const std::string_view> artist_words) {
  const std::string artist = track.artist.empty() ? "Someone" : std::string(track.artist);
  const std::string title = without_separators(std::string(track.title));
  switch (random.below(3)) {
    case 0: return with_word_changed(random, artist, artist_words) + " - " + title;
    case 1: return artist + " - " + with_word_changed(random, title, kCollectionTitleWords);
    default: return with_word_changed(random, title, kCollectionTitleWords);
  }
}

// The line break keeps the sides apart: without it "ab" with "c" and "a" with "bc" would share a
// key. Tags that differ only in what normalising removes do share one.
std::string exact_key(std::string_view artist, std::string_view title) {
  return matching::normalize_artist(artist) + '\n' + matching::normalize_text(title);
}

// The catalog's normal forms, hashed once so that each try at a misspelling costs a lookup and not
// a pass over the catalog. Titles are also kept alone, because a line without an artist can match
// a track by any artist.
class ExactKeys {
 public:
  explicit ExactKeys(std::span<const CatalogTrack> catalog) {
    for (const CatalogTrack& track : catalog) {
      titles_.insert(matching::normalize_text(track.title));
      pairs_.insert(exact_key(track.artist, track.title));
    }
  }
  bool finds(const std::string& artist, const std::string& title) const {
    return pairs_.contains(exact_key(artist, title));
  }
  bool finds_title(const std::string& title) const { return titles_.contains(matching::normalize_text(title)); }

 private:
  std::unordered_set<std::string> titles_, pairs_;
};

}  // namespace

// Needs at least one artist in `shape` when it asks for tracks, because each track picks one; with
// no tracks the result is empty.
std::vector<CatalogTrack> generate_catalog(std::uint64_t seed, const CatalogShape& shape) {
  Random random(seed);
  const std::vector<std::string> title_words = word_pool(random, shape.title_words, 2, true);
  // Only odd texts bring the fixed words into this pool. Without them shape.artist_words must be
  // at least 1, or the artist names have no word to pick.
  const std::vector<std::string> artist_words = word_pool(random, shape.artist_words, 2, shape.odd_texts);
  std::vector<std::string> artists;
  for (std::size_t i = 0; i < shape.artists; ++i) artists.push_back(artist_name(random, artist_words, shape.odd_texts));
  const library::TextsOwner texts = library::TextsOwner::made();
  std::vector<CatalogTrack> catalog;
  catalog.reserve(shape.tracks);
  for (std::size_t i = 0; i < shape.tracks; ++i) {
    catalog.push_back(make_track(random, *texts, artists, title_words, i, shape));
    // All tracks get the same store, so an artist or title taken over from another track below
    // lies in a store that this track holds as well.
    catalog.back().texts = texts;
    // The same song in another file: equal tags, so the preferences and the
    // paths decide between them.
    if (i > 0 && random.chance(0.08)) {
      // below(i) gives 0 to i - 1, an earlier track and not the one just added. Path and filename
      // keep the names made from the former tags, so the copy looks like another file.
      const CatalogTrack& other = catalog[random.below(i)];
      catalog.back().artist = other.artist;
      catalog.back().title = other.title;
    }
    // Another database may hold the same track under the same key, or the
    // library the same file twice.
    if (shape.odd_texts && i > 0 && random.chance(0.03)) {
      const CatalogTrack& other = catalog[random.below(i)];
      catalog.back().database_uuid = other.database_uuid;
      catalog.back().origin_track_id = other.origin_track_id;
      if (random.chance(0.5)) catalog.back().path = other.path;
    }
  }
  return catalog;
}

std::vector<CatalogTrack> distinct_exact_tracks(std::span<const CatalogTrack> catalog, std::size_t count) {
  std::unordered_map<std::string, std::size_t> tracks_per_key;
  // All keys are counted before any track is chosen, so each copy of a shared key is left out, the
  // first one included.
  for (const CatalogTrack& track : catalog) ++tracks_per_key[exact_key(track.artist, track.title)];
  std::vector<const CatalogTrack*> alone;
  for (const CatalogTrack& track : catalog) {
    if (tracks_per_key[exact_key(track.artist, track.title)] == 1) alone.push_back(&track);
  }
  std::vector<CatalogTrack> picked;
  const std::size_t wanted = std::min(count, alone.size());
  picked.reserve(wanted);
  // Spreads the picks evenly over the candidates: 4 out of 10 takes the indexes 0, 2, 5 and 7.
  // `wanted` is at most the number of candidates, so none comes twice, and when it is 0 the
  // division is not reached.
  for (std::size_t i = 0; i < wanted; ++i) picked.push_back(*alone[i * alone.size() / wanted]);
  return picked;
}

// The weights set here add up to 0.93, which does no harm: generate_track_list scales its roll by
// the sum of all weights. Those not set keep their defaults.
LineMix mostly_unsure_lines() {
  LineMix mix;
  mix.exact = 0.08;
  mix.fuzzy_with_artist = 0.1;
  mix.without_artist = 0.08;
  mix.free_form = 0.05;
  mix.mixed_forms = 0.5;
  mix.junk = 0.1;
  mix.blank = 0.02;
  return mix;
}

// Needs a catalog with at least one track when lines are asked for, since each line picks a track
// first, even one that turns out junk or blank.
std::string generate_track_list(std::uint64_t seed, std::span<const CatalogTrack> catalog,
                                std::size_t lines, const LineMix& mix) {
  Random random(seed);
  const ExactKeys exact(catalog);
  const double total = mix.exact + mix.fuzzy_with_artist + mix.without_artist + mix.free_form + mix.mixed_forms +
                       mix.junk + mix.threshold_edges + mix.word_edges + mix.blank;
  // Words of the catalog's artists, for the word edges.
  std::vector<std::string> artist_words;
  for (std::size_t i = 0; i < std::min<std::size_t>(catalog.size(), 200); ++i) {
    const std::string form = matching::normalize_artist(catalog[i].artist);
    for (std::string_view word : matching::detail::normal_words(form)) artist_words.emplace_back(word);
  }
  // with_word_changed picks from this pool and needs at least one word in it.
  if (artist_words.empty()) artist_words.emplace_back("someone");
  // These views point into artist_words, which must not change from here on.
  const std::vector<std::string_view> artist_word_views(artist_words.begin(), artist_words.end());
  std::string text;
  std::string earlier;
  for (std::size_t i = 0; i < lines; ++i) {
    const CatalogTrack& track = catalog[random.below(catalog.size())];
    // Each branch takes its weight off the roll and is chosen when that falls below zero. With
    // weights of 0.2 and 0.3, a roll of 0.4 leaves 0.2 after the first and -0.1 after the second,
    // so the second is chosen. A weight of 0 is passed over, and a roll that outlasts all the
    // branches leaves the line blank.
    double roll = static_cast<double>(random.below(1000000)) / 1000000.0 * total;
    std::string line;
    if ((roll -= mix.exact) < 0) {
      line = std::string(track.artist) + " - " + std::string(track.title);
    } else if ((roll -= mix.fuzzy_with_artist) < 0) {
      std::string artist = track.artist.empty() ? "Someone" : std::string(track.artist);
      std::string title(track.title);
      // One misspelling may not be enough: it can replace a 'q' by a 'q', or hit the tags of
      // another track. It is therefore repeated until no track has this pair, 20 times at most so
      // that the loop ends; after that a line may still match exactly.
      for (int attempt = 0; attempt < 20 && exact.finds(artist, title); ++attempt) {
        if (random.chance(0.7)) {
          title = misspelt(random, title);
        } else {
          artist = misspelt(random, artist);
        }
      }
      line = artist + " - " + title;
    } else if ((roll -= mix.without_artist) < 0) {
      std::string title = without_separators(std::string(track.title));
      // Tested against the titles of all artists, because the line names none.
      for (int attempt = 0; attempt < 20 && exact.finds_title(title); ++attempt) title = misspelt(random, title);
      line = title;
    } else if ((roll -= mix.free_form) < 0) {
      line = free_form_line(random, track, earlier);
    } else if ((roll -= mix.mixed_forms) < 0) {
      line = mixed_form_line(random, catalog, track);
    } else if ((roll -= mix.junk) < 0) {
      line = junk_line(random);
    } else if ((roll -= mix.threshold_edges) < 0) {
      line = threshold_edge_line(random, track);
    } else if ((roll -= mix.word_edges) < 0) {
      line = word_edge_line(random, track, artist_word_views);
    }
    // Blank lines are not remembered, so a repeated line in free_form_line has text.
    if (!line.empty()) earlier = line;
    text += line;
    // About one line in five ends as on Windows, so a single list mixes both endings.
    text += random.chance(0.2) ? "\r\n" : "\n";
  }
  return text;
}

std::string generate_long_lines(std::uint64_t seed, std::span<const CatalogTrack> catalog, std::size_t bytes) {
  Random random(seed);
  std::vector<std::string> words;
  // Samples up to 500 titles, repeats allowed; words found more often are also picked more often
  // below. An empty catalog skips the loop and falls back to one word.
  for (std::size_t i = 0; i < std::min<std::size_t>(catalog.size(), 500); ++i) {
    const std::string title = matching::normalize_text(catalog[random.below(catalog.size())].title);
    for (std::string_view word : matching::detail::normal_words(title)) words.emplace_back(word);
  }
  if (words.empty()) words.emplace_back("Track");
  const auto artist = [&]() -> std::string {
    // The catalog is tested first because there is no track to index in an empty one.
    const std::string_view name = catalog.empty() ? std::string_view() : catalog[random.below(catalog.size())].artist.view();
    return name.empty() ? "Various" : std::string(name);
  };
  std::unordered_set<std::string> seen;
  std::string text;
  for (;;) {
    std::string line = artist() + " & " + artist() + " - " + random.pick(words);
    for (std::size_t i = 10 + random.below(5); i > 0; --i) line += " " + random.pick(words);
    line += " (" + artist() + " Remix)\n";
    // The only way out: it returns before a line would pass `bytes`, so the text is never longer
    // and ends with a whole line. Repeated lines are dropped, so the catalog must offer enough
    // different ones to fill that size.
    if (text.size() + line.size() > bytes) return text;
    if (seen.insert(line).second) text += line;
  }
}

}  // namespace vaskel::testing

#include "support/match_corpus.hpp"

#include <array>
#include <random>
#include <string_view>
#include <unordered_set>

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

constexpr std::array<std::string_view, 12> kDecorations = {
    " (Extended Mix)", " - Radio Edit", " [2019 Remaster]", " (feat. {})", " (Chapter 2)", " 2",
    " (with {})",      " (Live",        " {Club Mix}",      " – Original Mix", " (Remix)", " - Chapter 3"};

constexpr std::array<std::string_view, 6> kNoise = {" (Official Video)", " [Lyrics]", " (Lyric Video)",
                                                     " - Official Video", " (official audio)", ""};

constexpr std::array<std::string_view, 24> kSyllables = {
    "ka", "lo", "mi", "ra", "tu", "ve", "zo", "ni", "be", "da", "fi", "go",
    "ha", "je", "ku", "le", "mo", "nu", "pa", "ri", "sa", "to", "vi", "ze"};

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(engine_() % n); }
  bool chance(double p) { return static_cast<double>(engine_() % 1000000) < p * 1000000.0; }
  template <class T>
  const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& items) { return items[below(N)]; }

 private:
  std::mt19937_64 engine_;
};

std::string made_up_word(Random& random, std::size_t syllables) {
  std::string word;
  for (std::size_t i = 0; i < syllables; ++i) word += random.pick(kSyllables);
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

std::vector<std::string> word_pool(Random& random, std::size_t count, std::size_t min_syllables,
                                   bool with_fixed) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> words;
  if (with_fixed) {
    for (std::string_view word : kFixedWords) words.emplace_back(word);
  }
  while (seen.size() < count) {
    std::string word = made_up_word(random, min_syllables + random.below(3));
    if (seen.insert(word).second) words.push_back(std::move(word));
  }
  return words;
}

std::string phrase(Random& random, const std::vector<std::string>& words, std::size_t max_words) {
  std::string out;
  const std::size_t count = 1 + random.below(max_words);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += random.pick(words);
  }
  return out;
}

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

std::string file_name(Random& random, const CatalogTrack& track) {
  switch (random.below(7)) {
    case 0: return "";
    case 1: return "  ";
    case 2: return track.title + ".mp3";
    case 3: return track.artist + " - " + track.title + std::string(random.pick(kNoise)) + " (2).mp3";
    case 4: return track.artist + " \u2013 " + track.title + " [1].flac";
    case 5: return track.artist + " - " + track.title + ".m4a";
    default: return "." + track.artist + " - " + track.title;
  }
}

CatalogTrack make_track(Random& random, const std::vector<std::string>& artists,
                        const std::vector<std::string>& title_words, std::size_t index, bool odd) {
  CatalogTrack track;
  track.database_uuid = "db-" + std::to_string(random.below(3));
  track.origin_track_id = static_cast<std::int64_t>(index + 1);
  track.artist = random.pick(artists);
  track.title = phrase(random, title_words, 4);
  if (random.chance(0.3)) track.title += filled(random.pick(kDecorations), random.pick(artists));
  if (odd && random.chance(0.02)) track.title = random.chance(0.5) ? "" : "?!";
  track.filename = file_name(random, track);
  const std::string stored_name = track.filename.find_first_not_of(' ') == std::string::npos
                                      ? track.artist + " - " + track.title + std::string(random.pick(kNoise)) + ".mp3"
                                      : track.filename;
  track.path = random.chance(0.2) ? "C:\\Music\\" + stored_name : "Music/" + track.artist + "/" + stored_name;
  if (odd && random.chance(0.02)) track.path = random.chance(0.5) ? "" : "Music/";
  track.album = phrase(random, title_words, 2);
  track.cue_point_count = random.below(9);
  if (random.chance(0.7)) track.last_played = 1700000000 + static_cast<std::int64_t>(random.below(100000));
  track.stems = random.chance(0.3);
  return track;
}

// Changes a text so that it stays recognisable: a letter dropped, doubled or
// swapped, the case changed, accents lost, a word added.
std::string misspelt(Random& random, std::string text) {
  if (text.empty()) return "x";
  switch (random.below(5)) {
    case 0: {
      const std::size_t at = random.below(text.size());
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
  switch (random.below(12)) {
    case 0: return track.title + " - " + track.artist;
    case 1: return track.artist + " \u2013 " + track.title;
    case 2: return track.artist + " \u2014 " + track.title + " (Extended Mix)";
    case 3: return "  " + track.artist + "  -  " + track.title + "\t";
    case 4: return "!!! - " + track.title;
    case 5: return track.artist + " -";
    case 6: return " - " + track.title;
    case 7: return earlier.empty() ? track.title : earlier;
    case 8: return "?! - ...";
    case 9: return track.artist + " feat. Someone - " + track.title + " - Radio Edit";
    case 10: return track.title + " [Official Video]";
    default: return track.artist + " - " + track.title + " 2";
  }
}

// A title holding a separator would be read as artist and title.
std::string without_separators(std::string title) {
  for (std::string_view separator : {" - ", " \u2013 ", " \u2014 "}) {
    for (std::size_t at; (at = title.find(separator)) != std::string::npos;) title.replace(at, separator.size(), " ");
  }
  return title;
}

class ExactKeys {
 public:
  explicit ExactKeys(std::span<const CatalogTrack> catalog) {
    for (const CatalogTrack& track : catalog) {
      const std::string title = matching::normalize_text(track.title);
      titles_.insert(title);
      pairs_.insert(matching::normalize_artist(track.artist) + '\n' + title);
    }
  }
  bool finds(const std::string& artist, const std::string& title) const {
    return pairs_.contains(matching::normalize_artist(artist) + '\n' + matching::normalize_text(title));
  }
  bool finds_title(const std::string& title) const { return titles_.contains(matching::normalize_text(title)); }

 private:
  std::unordered_set<std::string> titles_, pairs_;
};

}  // namespace

std::vector<CatalogTrack> generate_catalog(std::uint64_t seed, const CatalogShape& shape) {
  Random random(seed);
  const std::vector<std::string> title_words = word_pool(random, shape.title_words, 2, true);
  const std::vector<std::string> artist_words = word_pool(random, shape.artist_words, 2, shape.odd_texts);
  std::vector<std::string> artists;
  for (std::size_t i = 0; i < shape.artists; ++i) artists.push_back(artist_name(random, artist_words, shape.odd_texts));
  std::vector<CatalogTrack> catalog;
  catalog.reserve(shape.tracks);
  for (std::size_t i = 0; i < shape.tracks; ++i) {
    catalog.push_back(make_track(random, artists, title_words, i, shape.odd_texts));
    // The same song in another file: equal tags, so the preferences and the
    // paths decide between them.
    if (i > 0 && random.chance(0.08)) {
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

std::string generate_track_list(std::uint64_t seed, std::span<const CatalogTrack> catalog,
                                std::size_t lines, const LineMix& mix) {
  Random random(seed);
  const ExactKeys exact(catalog);
  const double total = mix.exact + mix.fuzzy_with_artist + mix.without_artist + mix.free_form + mix.blank;
  std::string text;
  std::string earlier;
  for (std::size_t i = 0; i < lines; ++i) {
    const CatalogTrack& track = catalog[random.below(catalog.size())];
    double roll = static_cast<double>(random.below(1000000)) / 1000000.0 * total;
    std::string line;
    if ((roll -= mix.exact) < 0) {
      line = track.artist + " - " + track.title;
    } else if ((roll -= mix.fuzzy_with_artist) < 0) {
      std::string artist = track.artist.empty() ? "Someone" : track.artist;
      std::string title = track.title;
      for (int attempt = 0; attempt < 20 && exact.finds(artist, title); ++attempt) {
        if (random.chance(0.7)) {
          title = misspelt(random, title);
        } else {
          artist = misspelt(random, artist);
        }
      }
      line = artist + " - " + title;
    } else if ((roll -= mix.without_artist) < 0) {
      std::string title = without_separators(track.title);
      for (int attempt = 0; attempt < 20 && exact.finds_title(title); ++attempt) title = misspelt(random, title);
      line = title;
    } else if ((roll -= mix.free_form) < 0) {
      line = free_form_line(random, track, earlier);
    }
    if (!line.empty()) earlier = line;
    text += line;
    text += random.chance(0.2) ? "\r\n" : "\n";
  }
  return text;
}

}  // namespace vaskel::testing

#include "matching/detail/match_catalog.hpp"

#include <utility>

#include "matching/detail/code_points.hpp"
#include "matching/detail/parallel_for.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching::detail {

namespace {

// Tracks whose forms or file-name pairs are made at once.
constexpr std::size_t kPairBlock = 16384;

// While the titles are numbered: a file-name pair's title that is its
// track's tag title.
constexpr std::uint32_t kSameAsTag = kNoText - 1;

FormWords intern_words(std::span<const std::string_view> forms, WordIds& words) {
  FormWords out;
  out.begin.reserve(forms.size() + 1);
  for (const std::string_view form : forms) {
    out.begin.push_back(static_cast<std::uint32_t>(out.ids.size()));
    for_each_normal_word(form, [&](std::string_view word) { out.ids.push_back(words.intern(word)); });
  }
  out.begin.push_back(static_cast<std::uint32_t>(out.ids.size()));
  return out;
}

std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
  return std::vector<std::string_view>(texts.begin(), texts.end());
}

}  // namespace

MatchCatalog::MatchCatalog(std::span<const library::CatalogTrack> tracks, std::size_t workers)
    : tracks_(tracks), texts_(tracks.size()), artist_form_of_(tracks.size()), normal_title_of_(tracks.size()) {
  {
    // Normalised a block at a time, as the pairs are: a string of every
    // track's forms at once took more than the tables they fill.
    std::vector<std::string> artists(std::min(kPairBlock, tracks.size())), titles(artists.size());
    for (std::size_t first = 0; first < tracks.size(); first += kPairBlock) {
      const std::size_t count = std::min(kPairBlock, tracks.size() - first);
      parallel_for(count, workers, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
          artists[k] = normalize_artist(tracks[first + k].artist);
          titles[k] = normalize_text(tracks[first + k].title);
        }
      });
      for (std::size_t k = 0; k < count; ++k) {
        artist_form_of_[first + k] = artist_forms_.add(artists[k]).first;
        normal_title_of_[first + k] = normal_titles_.add(titles[k]).first;
      }
    }
  }
  std::vector<KeyView> keys(tracks.size());
  std::vector<std::uint64_t> artist_titles(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    keys[i] = {tracks[i].database_uuid, tracks[i].origin_track_id};
    artist_titles[i] = artist_title_key(artist_form_of_[i], normal_title_of_[i]);
  }
  const KeyGroups<KeyView, KeyViewHash> key_ids(std::move(keys));
  for (std::size_t i = 0; i < tracks.size(); ++i) texts_[i].key = key_ids.group_of(i);
  key_count_ = key_ids.group_count();
  // The texts are numbered already: the indexes group the numbers, which
  // takes a fifth of what grouping the texts' views took.
  tracks_by_title_ = group_ids(tracks.size(), normal_titles_.size(),
                               [&](std::size_t track, auto add) { add(normal_title_of_[track]); });
  artist_title_index_.emplace(std::move(artist_titles));
  artist_title_index_->keep_lookup_only();
}

std::span<const std::uint32_t> MatchCatalog::tracks_titled(std::string_view normal_title) const {
  const auto title = normal_titles_.find(normal_title);
  return title ? tracks_by_title_.of(*title) : std::span<const std::uint32_t>();
}

std::span<const std::uint32_t> MatchCatalog::tracks_by(std::string_view artist_form,
                                                       std::string_view normal_title) const {
  const auto artist = artist_forms_.find(artist_form);
  const auto title = normal_titles_.find(normal_title);
  if (!artist || !title || !artist_title_index_) return {};
  const auto group = artist_title_index_->find(artist_title_key(*artist, *title));
  return group ? artist_title_index_->members(*group) : std::span<const std::uint32_t>();
}

IdGroups MatchCatalog::tracks_by_text(std::size_t texts, std::uint32_t TrackTexts::*tag,
                                      std::uint32_t TrackTexts::*pair) const {
  return group_ids(texts_.size(), texts, [&](std::size_t track, auto add) {
    add(texts_[track].*tag);
    if (texts_[track].*pair != kNoText && texts_[track].*pair != texts_[track].*tag) add(texts_[track].*pair);
  });
}

// The title texts' normal forms and cores, as distinct forms.
void MatchCatalog::prepare_title_forms(TitleForms titles, std::size_t workers) {
  const std::size_t title_count = titles.normal.size();
  std::vector<std::string_view> distinct;
  {
    std::vector<std::string_view> forms;
    forms.reserve(2 * title_count);
    forms.insert(forms.end(), titles.normal.begin(), titles.normal.end());
    forms.insert(forms.end(), titles.core.begin(), titles.core.end());
    titles = {};
    const KeyGroups<std::string_view> form_ids(std::move(forms));
    full_form_of_.resize(title_count);
    core_form_of_.resize(title_count);
    for (std::size_t title = 0; title < title_count; ++title) {
      full_form_of_[title] = form_ids.group_of(title);
      core_form_of_[title] = form_ids.group_of(title_count + title);
    }
    distinct.resize(form_ids.group_count());
    for (std::uint32_t form = 0; form < distinct.size(); ++form) distinct[form] = form_ids.key_of_group(form);
  }
  FormWords words = intern_words(distinct, words_);
  title_forms_ = FormTable(std::move(distinct), std::move(words), words_.size(), workers);
  const std::vector<std::uint32_t> form_ids = title_forms_.take_ids();
  for (std::size_t title = 0; title < title_count; ++title) {
    full_form_of_[title] = form_ids[full_form_of_[title]];
    core_form_of_[title] = form_ids[core_form_of_[title]];
  }
  // The forms' texts were read for the last time: the table holds their
  // characters and the word ids their words.
  artist_forms_ = {};
  normal_titles_ = {};
  owned_forms_ = {};
  artist_forms_of_texts_ = {};
  const std::size_t forms = title_forms_.size();
  titles_by_full_ = group_ids(title_count, forms, [&](std::size_t title, auto add) { add(full_form_of_[title]); });
  titles_by_core_ = group_ids(title_count, forms, [&](std::size_t title, auto add) { add(core_form_of_[title]); });
}

MatchCatalog::TitleForms MatchCatalog::normalize_distinct_texts(std::size_t workers) {
  // Tag texts first, then the file-name pairs' texts. The artists, far
  // fewer than their uses, are numbered as they come, where grouping a view
  // of every use took a table entry per use; the titles, nearly all
  // distinct, are grouped from their views.
  library::TextNumbers artist_ids;
  std::vector<std::uint32_t> artist_tag;  // of each artist text: the track whose tag first had it, or kNoText
  const auto number_artist = [&](std::string_view text, std::uint32_t tag) {
    const auto [number, fresh] = artist_ids.add(text);
    if (fresh) artist_tag.push_back(tag);
    return number;
  };
  std::vector<std::string_view> title_views;
  title_views.reserve(2 * tracks_.size());
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    texts_[i].tag_artist = number_artist(tracks_[i].artist, static_cast<std::uint32_t>(i));
    title_views.push_back(tracks_[i].title);
  }
  {
    // The pairs (views of the tracks' own texts) are made a block at a
    // time: the whole catalog's at once took more than the tables they fill.
    std::vector<std::optional<FileNamePair>> pairs(std::min(kPairBlock, tracks_.size()));
    for (std::size_t first = 0; first < tracks_.size(); first += kPairBlock) {
      const std::size_t count = std::min(kPairBlock, tracks_.size() - first);
      parallel_for(count, workers, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) pairs[k] = file_name_pair(tracks_[first + k]);
      });
      for (std::size_t k = 0; k < count; ++k) {
        if (!pairs[k]) continue;
        // Most file names repeat their track's own tags, which were
        // numbered above: those take the tag's number without a look-up.
        const library::CatalogTrack& track = tracks_[first + k];
        TrackTexts& numbers = texts_[first + k];
        numbers.pair_artist =
            pairs[k]->artist == track.artist ? numbers.tag_artist : number_artist(pairs[k]->artist, kNoText);
        if (pairs[k]->title == track.title) {
          numbers.pair_title = kSameAsTag;
        } else {
          title_views.push_back(pairs[k]->title);
        }
      }
    }
  }
  const KeyGroups<std::string_view> title_ids(std::move(title_views));
  for (std::size_t i = 0, next_pair = tracks_.size(); i < tracks_.size(); ++i) {
    texts_[i].tag_title = title_ids.group_of(i);
    // A track has a pair title exactly when it has a pair artist.
    if (texts_[i].pair_title == kSameAsTag) {
      texts_[i].pair_title = texts_[i].tag_title;
    } else if (texts_[i].pair_artist != kNoText) {
      texts_[i].pair_title = title_ids.group_of(next_pair++);
    }
  }

  const std::size_t titles = title_ids.group_count();
  const auto tag_of = [&](std::size_t title) -> std::optional<std::size_t> {
    const std::uint32_t first = title_ids.members(static_cast<std::uint32_t>(title)).front();
    return first < tracks_.size() ? std::optional<std::size_t>(first) : std::nullopt;
  };
  // The artist form is a normal form itself, which normalize_text leaves
  // as it is.
  artist_forms_of_texts_.resize(artist_ids.size());
  parallel_for(artist_ids.size(), workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      artist_forms_of_texts_[i] = artist_tag[i] != kNoText
                                      ? std::string(artist_form(artist_tag[i]))
                                      : normalize_artist(artist_ids.text(static_cast<std::uint32_t>(i)));
    }
  });
  // A title text first met as a track's tag was normalised for the
  // indexes, and most titles are their own core: only the other forms are
  // made here, and kept once. They are made a block at a time, as the pairs
  // are: a string for every title at once took more than the forms kept.
  TitleForms forms{std::vector<std::string_view>(titles), std::vector<std::string_view>(titles)};
  std::vector<std::optional<std::string>> made_normal(std::min(kPairBlock, titles)), made_core(made_normal.size());
  for (std::size_t first = 0; first < titles; first += kPairBlock) {
    const std::size_t count = std::min(kPairBlock, titles - first);
    parallel_for(count, workers, [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        const std::size_t title = first + k;
        const auto tag = tag_of(title);
        const std::string_view text = title_ids.key_of_group(static_cast<std::uint32_t>(title));
        made_normal[k].reset();
        made_core[k].reset();
        if (!tag) made_normal[k] = normalize_text(text);
        // The core is a normal form too.
        const std::string_view normal = tag ? normal_title(*tag) : std::string_view(*made_normal[k]);
        std::string core = title_core(text, normal);
        if (core != normal) made_core[k] = std::move(core);
      }
    });
    // The kept forms' bytes never move, so each is viewed as soon as kept.
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t title = first + k;
      forms.normal[title] = made_normal[k] ? owned_forms_.text(owned_forms_.add(*made_normal[k]).first)
                                           : normal_title(*tag_of(title));
      forms.core[title] = made_core[k] ? owned_forms_.text(owned_forms_.add(*made_core[k]).first) : forms.normal[title];
    }
  }
  return forms;
}

void MatchCatalog::prepare_fuzzy_search(std::size_t workers) {
  tracks_by_title_ = {};
  artist_title_index_.reset();
  artist_forms_.forget_lookups();
  normal_titles_.forget_lookups();
  // The pairs and the tables of distinct texts go before the forms are
  // laid out, which on a large library would otherwise all be held at once.
  TitleForms titles = normalize_distinct_texts(workers);
  // Each track's forms by number were read for the last time: the lines
  // look forms up by their texts.
  artist_form_of_ = {};
  normal_title_of_ = {};
  const std::size_t title_count = titles.normal.size();
  std::vector<std::string_view> artist_forms = views_of(artist_forms_of_texts_);
  FormWords artist_words = intern_words(artist_forms, words_);
  artists_ = FormTable(std::move(artist_forms), std::move(artist_words), words_.size(), workers);
  const std::vector<std::uint32_t> artist_ids = artists_.take_ids();
  for (TrackTexts& track : texts_) {
    track.tag_artist = artist_ids[track.tag_artist];
    if (track.pair_artist != kNoText) track.pair_artist = artist_ids[track.pair_artist];
  }
  prepare_title_forms(std::move(titles), workers);
  artist_tracks_ = tracks_by_text(artists_.size(), &TrackTexts::tag_artist, &TrackTexts::pair_artist);
  title_tracks_ = tracks_by_text(title_count, &TrackTexts::tag_title, &TrackTexts::pair_title);
}

}  // namespace vaskel::matching::detail

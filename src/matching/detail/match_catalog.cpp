#include "matching/detail/match_catalog.hpp"

#include <functional>

#include "matching/detail/parallel_for.hpp"
#include "matching/text_normalization.hpp"

namespace vaskel::matching::detail {

namespace {

// Normal forms hold no line feed, so the joined key is unambiguous.
std::string artist_title_key(std::string_view artist_form, std::string_view normal_title) {
  std::string key;
  key.reserve(artist_form.size() + 1 + normal_title.size());
  key.append(artist_form).append(1, '\n').append(normal_title);
  return key;
}

// Distinct texts in order of first appearance, and each use's id.
class TextIds {
 public:
  std::uint32_t id_of(std::string_view text) {
    const auto [entry, inserted] = ids_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (inserted) texts_.push_back(text);
    return entry->second;
  }
  const std::vector<std::string_view>& texts() const { return texts_; }

 private:
  std::unordered_map<std::string_view, std::uint32_t> ids_;
  std::vector<std::string_view> texts_;
};

const std::vector<std::uint32_t> kNoTracks;

}  // namespace

MatchCatalog::MatchCatalog(std::span<const library::CatalogTrack> tracks, std::size_t workers)
    : tracks_(tracks), key_ids_(tracks.size()), pairs_(tracks.size()) {
  std::vector<std::string> artist_forms(tracks.size()), normal_titles(tracks.size());
  parallel_for(tracks.size(), workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      pairs_[i] = file_name_pair(tracks[i]);
      artist_forms[i] = normalize_artist(tracks[i].artist);
      normal_titles[i] = normalize_text(tracks[i].title);
    }
  });
  std::unordered_map<TrackKey, std::uint32_t, TrackKeyHash> key_ids;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    key_ids_[i] = key_ids.try_emplace(tracks[i].key(), static_cast<std::uint32_t>(key_ids.size()))
                      .first->second;
    artist_title_index_[artist_title_key(artist_forms[i], normal_titles[i])].push_back(index);
    title_index_[std::move(normal_titles[i])].push_back(index);
  }
}

std::span<const std::uint32_t> MatchCatalog::tracks_titled(std::string_view normal_title) const {
  const auto found = title_index_.find(normal_title);
  return found == title_index_.end() ? kNoTracks : found->second;
}

std::span<const std::uint32_t> MatchCatalog::tracks_by(std::string_view artist_form,
                                                       std::string_view normal_title) const {
  const auto found = artist_title_index_.find(artist_title_key(artist_form, normal_title));
  return found == artist_title_index_.end() ? kNoTracks : found->second;
}

void MatchCatalog::prepare_fuzzy_search(std::size_t workers) {
  const std::size_t count = tracks_.size();
  TextIds artist_ids, title_ids;
  tag_artist_.resize(count);
  tag_title_.resize(count);
  pair_artist_.assign(count, kNoText);
  pair_title_.assign(count, kNoText);
  for (std::size_t i = 0; i < count; ++i) {
    tag_artist_[i] = artist_ids.id_of(tracks_[i].artist);
    tag_title_[i] = title_ids.id_of(tracks_[i].title);
    if (pairs_[i]) {
      pair_artist_[i] = artist_ids.id_of(pairs_[i]->artist);
      pair_title_[i] = title_ids.id_of(pairs_[i]->title);
    }
  }
  // The normalisation is the costly part and runs in parallel; the word ids
  // are handed out afterwards, in one thread.
  const std::vector<std::string_view>& artist_texts = artist_ids.texts();
  const std::vector<std::string_view>& title_texts = title_ids.texts();
  std::vector<std::string> artist_forms(artist_texts.size()), artist_chars(artist_texts.size());
  std::vector<std::string> title_forms(title_texts.size()), core_forms(title_texts.size());
  parallel_for(artist_texts.size(), workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      artist_forms[i] = normalize_artist(artist_texts[i]);
      artist_chars[i] = normalize_text(artist_forms[i]);
    }
  });
  parallel_for(title_texts.size(), workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      title_forms[i] = normalize_text(title_texts[i]);
      core_forms[i] = normalize_text(title_core(title_texts[i]));
    }
  });
  artists_.reserve(artist_texts.size());
  for (std::size_t i = 0; i < artist_texts.size(); ++i) {
    artists_.push_back(prepare_catalog_form(artist_chars[i], artist_forms[i], words_));
  }
  titles_.reserve(title_texts.size());
  for (std::size_t i = 0; i < title_texts.size(); ++i) {
    titles_.push_back({prepare_catalog_form(title_forms[i], title_forms[i], words_),
                       prepare_catalog_form(core_forms[i], core_forms[i], words_)});
  }
}

}  // namespace vaskel::matching::detail

#include "platform/audio_tags/mp4_freeform_items.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "common/text.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

struct Atom {
  std::string type;
  std::int64_t data = 0;  // where its body begins, after the header
  std::int64_t end = 0;
};

// The atom at `at` inside a parent ending at `end`; none when its header is
// damaged. A size past the parent's end is cut there, as a file cut short
// leaves it.
std::optional<Atom> atom_at(BoundedFile& file, std::int64_t at, std::int64_t end) {
  const auto header = file.read(at, 8);
  if (!header || header->size() != 8) return std::nullopt;
  auto size = static_cast<std::int64_t>(big_endian_at(*header, 0, 4));
  std::int64_t data = at + 8;
  if (size == 1) {  // a 64-bit size follows the type
    const auto large = file.read(data, 8);
    if (!large || large->size() != 8) return std::nullopt;
    const std::uint64_t value = big_endian_at(*large, 0, 8);
    size = value > static_cast<std::uint64_t>(end - at) ? end - at : static_cast<std::int64_t>(value);
    data += 8;
  } else if (size == 0) {  // up to the end of the parent
    size = end - at;
  }
  if (size < data - at) return std::nullopt;
  return Atom{header->substr(4, 4), data, at + std::min(size, end - at)};
}

// The first child of type `type` among the atoms in [begin, end).
std::optional<Atom> find_child(BoundedFile& file, std::int64_t begin, std::int64_t end, std::string_view type) {
  for (std::int64_t at = begin; at + 8 <= end;) {
    auto atom = atom_at(file, at, end);
    if (!atom) return std::nullopt;
    if (atom->type == type) return atom;
    at = atom->end;
  }
  return std::nullopt;
}

// "meta" is a full atom (4 bytes of version and flags before its
// children) in iTunes files and a plain one in QuickTime files: a child's
// type where the plain form would have it tells them apart.
std::int64_t meta_children(BoundedFile& file, const Atom& meta) {
  constexpr std::array<std::string_view, 5> kChildren = {"hdlr", "ilst", "mhdr", "ctry", "lang"};
  const auto start = file.read(meta.data, 8);
  if (start && start->size() == 8) {
    for (const std::string_view child : kChildren) {
      if (start->substr(4, 4) == child) return meta.data;
    }
  }
  return meta.data + 4;
}

// A freeform item's body: "mean", "name", then its "data" atoms, each
// "data" holding a type, a locale and the value. Type 1 is UTF-8 text.
void add_freeform_texts(std::vector<std::string>& found, std::string_view body, std::string_view key) {
  bool named = false;
  for (std::size_t at = 0, index = 0; at + 12 <= body.size(); ++index) {
    const auto length = static_cast<std::size_t>(big_endian_at(body, at, 4));
    if (length < 12 || length > body.size() - at) return;
    const std::string_view type = body.substr(at + 4, 4);
    if (index == 0 && type != "mean") return;
    if (index == 1) {
      if (type != "name") return;
      named = equals_ascii_case_insensitive(body.substr(at + 12, length - 12), key);
      if (!named) return;
    }
    if (index >= 2) {
      if (type != "data") return;
      if (length >= 16 && big_endian_at(body, at + 8, 4) == 1) found.emplace_back(body.substr(at + 16, length - 16));
    }
    at += length;
  }
}

}  // namespace

std::vector<std::string> mp4_freeform_texts(BoundedFile& file, std::string_view key) {
  const auto moov = find_child(file, 0, file.length(), "moov");
  if (!moov) return {};
  const auto udta = find_child(file, moov->data, moov->end, "udta");
  if (!udta) return {};
  const auto meta = find_child(file, udta->data, udta->end, "meta");
  if (!meta) return {};
  const auto ilst = find_child(file, meta_children(file, *meta), meta->end, "ilst");
  if (!ilst) return {};
  std::vector<std::string> texts;
  for (std::int64_t at = ilst->data; at + 8 <= ilst->end;) {
    const auto item = atom_at(file, at, ilst->end);
    if (!item) break;
    const std::int64_t size = item->end - item->data;
    if (item->type == "----" && static_cast<std::uint64_t>(size) <= kItemBytesAtMost) {
      const auto body = file.read(item->data, static_cast<std::size_t>(size));
      if (!body) break;
      add_freeform_texts(texts, *body, key);
    }
    at = item->end;
  }
  return texts;
}

}  // namespace vaskel::platform::detail

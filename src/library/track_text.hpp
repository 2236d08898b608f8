// A view of one of a catalog track's texts in 12 bytes rather than a
// std::string_view's 16, and aligned on 4 rather than 8: a catalog holds
// six a track, the largest part of a track. It reads as a std::string_view
// and is made from one; like one, it owns nothing.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vaskel::library {

class TrackText {
 public:
  constexpr TrackText() = default;
  // A track's text is one of the catalog's values, far below 4 GiB long.
  TrackText(std::string_view text) : size_(static_cast<std::uint32_t>(text.size())) {
    const char* const data = text.data();
    std::memcpy(data_, &data, sizeof data);
  }
  TrackText(const char* text) : TrackText(std::string_view(text)) {}
  TrackText(const std::string& text) : TrackText(std::string_view(text)) {}

  std::string_view view() const {
    const char* data = nullptr;
    std::memcpy(&data, data_, sizeof data);
    return {data, size_};
  }
  operator std::string_view() const { return view(); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // By their characters, as views compare, with each other and with
  // whatever reads as a view: exact matches, so that no comparison has to
  // choose between converting this and converting the other.
  friend bool operator==(const TrackText& a, const TrackText& b) { return a.view() == b.view(); }
  friend auto operator<=>(const TrackText& a, const TrackText& b) { return a.view() <=> b.view(); }
  template <class Text>
    requires(std::convertible_to<const Text&, std::string_view> && !std::same_as<Text, TrackText>)
  friend bool operator==(const TrackText& a, const Text& b) {
    return a.view() == std::string_view(b);
  }
  template <class Text>
    requires(std::convertible_to<const Text&, std::string_view> && !std::same_as<Text, TrackText>)
  friend auto operator<=>(const TrackText& a, const Text& b) {
    return a.view() <=> std::string_view(b);
  }

 private:
  // The bytes of a pointer: as a pointer it would align the view on 8.
  char data_[sizeof(const char*)] = {};
  std::uint32_t size_ = 0;
};

static_assert(sizeof(TrackText) == 12 && alignof(TrackText) == 4);

std::ostream& operator<<(std::ostream& out, const TrackText& text);

}  // namespace vaskel::library

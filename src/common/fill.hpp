// The one message formatter: each "{}" of a pattern takes the next argument
// (g++ 12 has no std::format). Extra holes stay as "{}", extra arguments are
// dropped; patterns are our own constants, so neither happens in practice.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vaskel {

namespace detail {
inline std::string fill_piece(std::string_view text) { return std::string(text); }
inline std::string fill_piece(const std::string& text) { return text; }
inline std::string fill_piece(const char* text) { return text; }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string fill_piece(T number) {
  return std::to_string(number);
}
std::string fill_pieces(std::string_view pattern, std::initializer_list<std::string> pieces);
}  // namespace detail

template <class... Args>
std::string fill_in(std::string_view pattern, const Args&... args) {
  return detail::fill_pieces(pattern, {detail::fill_piece(args)...});
}

}  // namespace vaskel

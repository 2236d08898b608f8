#include "platform/detail/url_host.hpp"

#include <arpa/inet.h>

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/idna.h>
#include <unicode/bytestream.h>

#include "common/text.hpp"
#include "platform/detail/percent_encoding.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::string_view kInvalidDomain = "The address has an invalid host name.";
constexpr std::string_view kInvalidIpv4 = "The address has an invalid IPv4 host.";
constexpr std::string_view kInvalidIpv6 = "The address has an invalid IPv6 host.";

// Any value above this is as invalid as any other, so numbers saturate here
// instead of overflowing.
constexpr std::uint64_t kBeyondIpv4 = std::uint64_t{1} << 32;

std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// One part of an IPv4 address: decimal, hexadecimal after "0x" or "0X", or
// octal after a leading zero; "0x" alone is zero.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    unsigned digit;
    if (is_ascii_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= radix) return std::nullopt;
    value = value >= kBeyondIpv4 ? kBeyondIpv4 : value * radix + digit;
  }
  return value;
}

// A host whose last label is a number is an IPv4 address or nothing.
bool ends_in_number(std::string_view domain) {
  auto parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

Result<Host> parse_ipv4(std::string_view domain) {
  auto parts = split_on_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail(std::string(kInvalidIpv4));
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return fail(std::string(kInvalidIpv4));
    numbers.push_back(*number);
  }
  // Every part but the last is one byte; the last fills the remaining bytes.
  const std::uint64_t last = numbers.back();
  numbers.pop_back();
  std::uint64_t address = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] > 255) return fail(std::string(kInvalidIpv4));
    address |= numbers[i] << (8 * (3 - i));
  }
  if (last >= (std::uint64_t{1} << (8 * (4 - numbers.size())))) return fail(std::string(kInvalidIpv4));
  address |= last;
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return Host{text, HostKind::kIpv4};
}

// The address in eight hexadecimal pieces, the first longest run of two or
// more zero pieces written as "::".
std::string serialise_ipv6(const std::array<unsigned char, 16>& bytes) {
  std::array<unsigned, 8> pieces{};
  for (std::size_t i = 0; i < 8; ++i) pieces[i] = (bytes[2 * i] << 8u) | bytes[2 * i + 1];
  std::size_t run_start = 8, run_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > run_length) {
      run_start = i;
      run_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == run_start) {
      text += i == 0 ? "::" : ":";
      i += run_length - 1;
      continue;
    }
    std::string piece;
    for (unsigned value = pieces[i]; piece.empty() || value != 0; value >>= 4) {
      piece.insert(piece.begin(), kHex[value & 0xF]);
    }
    text += piece;
    if (i != 7) text += ':';
  }
  return text + "]";
}

Result<Host> parse_ipv6(std::string_view inside) {
  const std::string address(inside);
  std::array<unsigned char, 16> bytes{};
  if (address.find('\0') != std::string::npos || inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) {
    return fail(std::string(kInvalidIpv6));
  }
  return Host{serialise_ipv6(bytes), HostKind::kIpv6};
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The standard leaves hyphen placement and DNS lengths unchecked; ICU reports
// them as errors all the same.
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// UTS #46 ToASCII, nontransitional, with the bidi and joiner checks and
// without the STD3 rules; the forbidden characters are checked afterwards.
std::optional<std::string> international_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::IDNA> idna(icu::IDNA::createUTS46Instance(
      UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, status));
  if (U_FAILURE(status)) return std::nullopt;
  std::string ascii;
  icu::StringByteSink<std::string> sink(&ascii);
  icu::IDNAInfo info;
  idna->nameToASCII_UTF8(domain, sink, info, status);
  if (U_FAILURE(status) || (info.getErrors() & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
  return ascii;
}

bool is_forbidden_domain_byte(unsigned char byte) {
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  return byte <= 0x1F || byte == 0x7F || kForbidden.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

Result<Host> parse_host(std::string_view input) {
  assert(!input.empty());
  if (input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return fail(std::string(kInvalidIpv6));
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  const std::string domain = lossy_utf8(percent_decode(input));
  // An ASCII name is only lower-cased, even where a label starts with
  // "xn--" that is no valid Punycode: the standard's fast path, which the
  // web-platform test data pins.
  std::optional<std::string> ascii =
      is_ascii(domain) ? ascii_lower(domain) : international_to_ascii(domain);
  if (!ascii || ascii->empty()) return fail(std::string(kInvalidDomain));
  for (const char c : *ascii) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return fail(std::string(kInvalidDomain));
  }
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return Host{std::move(*ascii), HostKind::kDomain};
}

}  // namespace vaskel::platform::detail

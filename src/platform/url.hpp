// Absolute URLs parsed as the WHATWG URL standard parses them, for the
// special schemes http, https and file: the track paths stored as file URLs,
// the Spotify links users paste, the capture window's navigations and the
// update download address. No base URLs and no relative references.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vaskel::platform {

enum class HostKind {
  kNone,    // no host: a file URL's local host, or a URL of another scheme
  kDomain,  // an ASCII domain, lower case, international names in their xn-- form
  kIpv4,    // dotted decimal
  kIpv6,    // bracketed and compressed, "[::1]"
};

// The parts of a URL in their serialised forms. For a scheme other than
// http, https and file only the scheme is parsed: everything after its ':'
// stays one opaque text in `path`, and there is no host, port, query or
// fragment.
struct Url {
  std::string scheme;    // lower case, without the ':'
  std::string username;  // percent-encoded; empty when none
  std::string password;  // percent-encoded; empty when none
  std::string host;      // empty exactly when host_kind is kNone
  HostKind host_kind = HostKind::kNone;
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  std::string path;                   // "/" followed by the segments, percent-encoded
  std::optional<std::string> query;     // without the '?'; a bare '?' gives an empty one
  std::optional<std::string> fragment;  // without the '#'; a bare '#' gives an empty one
  bool operator==(const Url&) const = default;
};

// Parses an absolute URL. Failure: a sentence saying what is wrong with it
// (no scheme, no host, a bad port, host or IP address, text that is not
// UTF-8).
Result<Url> parse_url(std::string_view text);

// The URL's serialisation: scheme "://" [userinfo "@"] host [":" port] path
// ["?" query] ["#" fragment]; scheme ":" path for other schemes.
std::string href(const Url& url);

// The texts between the slashes of the path after its leading one,
// percent-encoding unchanged and empty segments kept ("/a//b/" gives "a", "",
// "b", ""). None for an opaque path. The views point into `url.path`.
std::vector<std::string_view> path_segments(const Url& url);

}  // namespace vaskel::platform

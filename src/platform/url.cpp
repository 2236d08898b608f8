/*
 * Splits an address into its parts, brings each to one normal form and joins them again. parse_url
 * checks and cleans the text, takes the scheme off and hands the remainder to parse_web or
 * parse_file; these deal with what precedes the path, then both leave the path, query and fragment
 * to parse_path_query_fragment. Any other scheme keeps its remainder as one piece. For http, https
 * and file the resulting path begins with '/' and is never empty, which path_segments relies on.
 */
#include "platform/url.hpp"

#include "common/text.hpp"
#include "platform/detail/percent_encoding.hpp"
#include "platform/detail/url_host.hpp"

namespace vaskel::platform {

namespace {

using detail::EncodeSet;

constexpr std::string_view kNoScheme = "The address has no scheme.";
constexpr std::string_view kNotUtf8 = "The address is not valid UTF-8.";
constexpr std::string_view kNoHost = "The address has no host.";
constexpr std::string_view kInvalidPort = "The address has an invalid port.";

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_slash(char c) { return c == '/' || c == '\\'; }

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "file";
}

// Leading and trailing controls and spaces go, and tabs and line breaks
// anywhere, as when a link is pasted with the line around it.
std::string clean_up(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  // Done before the scheme is looked for, so a line break inside "ht\ntps:" does not hide it.
  std::string cleaned;
  cleaned.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return cleaned;
}

// The scheme, lower-cased, and the text after its ':'; none when the text
// does not begin with one (it would be a relative reference).
std::optional<std::pair<std::string, std::string_view>> split_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text.front())) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // The second half is a view into `text`, so the caller must keep that string alive while using
    // it.
    if (c == ':') return std::pair{ascii_lower(text.substr(0, i)), text.substr(i + 1)};
    // Stops at the first character a scheme cannot hold, so the colon in "a/b:c" is never taken
    // for a scheme's end.
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') break;
  }
  return std::nullopt;
}

// A file URL has none, nor has any other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

bool is_windows_drive_letter(std::string_view segment) {
  return segment.size() == 2 && is_ascii_alpha(segment[0]) && (segment[1] == ':' || segment[1] == '|');
}

bool is_normalised_windows_drive_letter(std::string_view segment) {
  return is_windows_drive_letter(segment) && segment[1] == ':';
}

// Dots written as "%2e" count too, in either case, so an encoded dot segment is resolved like a
// plain one.
bool is_single_dot(std::string_view segment) {
  return segment == "." || equals_ascii_case_insensitive(segment, "%2e");
}

bool is_double_dot(std::string_view segment) {
  return segment == ".." || equals_ascii_case_insensitive(segment, ".%2e") ||
         equals_ascii_case_insensitive(segment, "%2e.") ||
         equals_ascii_case_insensitive(segment, "%2e%2e");
}

// Builds the path from its text (from after the authority to the query or
// fragment): segments split on '/' and '\', percent-encoded, "." dropped and
// ".." popping the segment before it. A file URL keeps a drive letter as its
// first segment, "C|" written "C:", and ".." never pops that drive.
std::string parse_path(std::string_view text, bool is_file) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find_first_of("/\\", start), text.size());
    const bool is_last = end == text.size();
    std::string segment;
    detail::append_percent_encoded(segment, text.substr(start, end - start), EncodeSet::kPath);
    if (is_double_dot(segment)) {
      const bool keeps_drive =
          is_file && segments.size() == 1 && is_normalised_windows_drive_letter(segments[0]);
      // With nothing before it ".." simply vanishes: "../x" gives "/x". In a file URL "C:/../x"
      // gives "/C:/x".
      if (!segments.empty() && !keeps_drive) segments.pop_back();
      // A final dot segment names a folder, so an empty segment keeps the trailing slash: "a/b/.."
      // gives "/a/", not "/a".
      if (is_last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (is_last) segments.emplace_back();
    } else {
      // Only the first segment can be a drive; a later "C|" keeps its bar.
      if (is_file && segments.empty() && is_windows_drive_letter(segment)) segment[1] = ':';
      segments.push_back(std::move(segment));
    }
    if (is_last) break;
    start = end + 1;
  }
  std::string path;
  // The last round of the loop leaves at least one segment, so an empty text gives "/".
  for (const std::string& segment : segments) path += '/' + segment;
  return path;
}

// The path, query and fragment that follow the authority (or the scheme).
void parse_path_query_fragment(Url& url, std::string_view rest, bool is_file) {
  // The fragment is cut off before the query is sought, because a '?' after '#' belongs to the
  // fragment: "p#a?b" has the fragment "a?b" and no query.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    // Set even when nothing follows the '#', so that href writes the bare mark back; the query
    // below is treated alike.
    url.fragment.emplace();
    detail::append_percent_encoded(*url.fragment, rest.substr(hash + 1), EncodeSet::kFragment);
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query.emplace();
    detail::append_percent_encoded(*url.query, rest.substr(question + 1), EncodeSet::kSpecialQuery);
    rest = rest.substr(0, question);
  }
  url.path = parse_path(rest, is_file);
}

// After the leading slash that ends an authority (if there is one).
std::string_view after_path_start(std::string_view rest) {
  // parse_path puts a slash before each segment, so leaving this one in would turn "/a" into
  // "//a".
  if (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  return rest;
}

Result<void> parse_port(Url& url, std::string_view digits) {
  if (digits.empty()) return {};
  std::uint32_t port = 0;
  for (const char c : digits) {
    if (!is_ascii_digit(c)) return fail(std::string(kInvalidPort));
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked at every digit, so `port` never exceeds 655359 and cannot overflow however long the
    // text is.
    if (port > 65535) return fail(std::string(kInvalidPort));
  }
  if (port != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(port);
  return {};
}

// http and https: slashes (any number, either kind), then the authority up
// to the first '/', '\', '?' or '#'; its last '@' ends the user information
// and its first ':' outside brackets begins the port.
Result<Url> parse_web(Url url, std::string_view rest) {
  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  const std::size_t authority_end = std::min(rest.find_first_of("/\\?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);

  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    // The first colon divides name from password, so "u:p:q" has the password "p:q"; without a
    // colon the whole text is the name.
    const std::size_t colon = userinfo.find(':');
    detail::append_percent_encoded(url.username, userinfo.substr(0, colon), EncodeSet::kUserinfo);
    if (colon != std::string_view::npos) {
      detail::append_percent_encoded(url.password, userinfo.substr(colon + 1), EncodeSet::kUserinfo);
    }
    authority.remove_prefix(at + 1);
  }

  // Colons inside brackets belong to an IPv6 address: for "[::1]:8080" the host ends at 5 and the
  // port text is "8080".
  std::size_t host_end = authority.size();
  bool inside_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') inside_brackets = true;
    if (authority[i] == ']') inside_brackets = false;
    if (authority[i] == ':' && !inside_brackets) {
      host_end = i;
      break;
    }
  }
  if (host_end == 0) return fail(std::string(kNoHost));
  auto host = detail::parse_host(authority.substr(0, host_end));
  if (!host) return std::move(host).error();
  url.host = std::move(host->text);
  url.host_kind = host->kind;
  if (host_end < authority.size()) {
    if (auto port = parse_port(url, authority.substr(host_end + 1)); !port) return std::move(port).error();
  }
  parse_path_query_fragment(url, after_path_start(rest), false);
  return url;
}

// file: a host only after two slashes, where "localhost" means none; a drive
// letter in the host's place is the first path segment instead.
Result<Url> parse_file(Url url, std::string_view rest) {
  if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    rest.remove_prefix(2);
    const std::size_t host_end = std::min(rest.find_first_of("/\\?#"), rest.size());
    const std::string_view host_text = rest.substr(0, host_end);
    if (is_windows_drive_letter(host_text)) {
      parse_path_query_fragment(url, rest, true);
      return url;
    }
    if (!host_text.empty()) {
      auto host = detail::parse_host(host_text);
      if (!host) return std::move(host).error();
      // Compared in the form parse_host returns, not as it was typed.
      if (host->text != "localhost") {
        url.host = std::move(host->text);
        url.host_kind = host->kind;
      }
    }
    rest.remove_prefix(host_end);
    parse_path_query_fragment(url, after_path_start(rest), true);
    return url;
  }
  // One slash or none: "file:/a" and "file:a" both give the path "/a".
  if (!rest.empty() && is_slash(rest[0])) rest.remove_prefix(1);
  parse_path_query_fragment(url, rest, true);
  return url;
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
  if (!is_valid_utf8(text)) return fail(std::string(kNotUtf8));
  // Must outlive `rest` below, which points into it.
  const std::string cleaned = clean_up(text);
  auto scheme = split_scheme(cleaned);
  if (!scheme) return fail(std::string(kNoScheme));
  Url url;
  url.scheme = std::move(scheme->first);
  const std::string_view rest = scheme->second;
  if (url.scheme == "http" || url.scheme == "https") return parse_web(std::move(url), rest);
  if (url.scheme == "file") return parse_file(std::move(url), rest);
  // Copied unencoded, with any '?' or '#' still in it.
  url.path = rest;
  return url;
}

std::string href(const Url& url) {
  std::string text = url.scheme + ':';
  if (is_special_scheme(url.scheme)) {
    text += "//";
    // A password without a name is still written, as ":secret@" before the host.
    if (!url.username.empty() || !url.password.empty()) {
      text += url.username;
      if (!url.password.empty()) text += ':' + url.password;
      text += '@';
    }
    text += url.host;
    if (url.port) text += ':' + std::to_string(*url.port);
  }
  text += url.path;
  if (url.query) text += '?' + *url.query;
  if (url.fragment) text += '#' + *url.fragment;
  return text;
}

std::vector<std::string_view> path_segments(const Url& url) {
  std::vector<std::string_view> segments;
  const std::string_view path = url.path;
  if (!is_special_scheme(url.scheme)) return segments;
  // Skips the leading slash; a path of "/" therefore gives one empty segment.
  std::size_t start = 1;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      segments.push_back(path.substr(start));
      return segments;
    }
    segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

}  // namespace vaskel::platform

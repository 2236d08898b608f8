// The URL parser feature by feature: each table gives inputs with the whole
// parsed record and its serialisation, or the exact refusal.
#include "platform/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaskel::platform {
namespace {

// An address that must parse. The record is compared as well as the text because some of it, such
// as host_kind, has no place of its own in the serialisation.
struct Parsed {
  std::string name;
  std::string input;
  Url url;
  std::string href;
};

// An address that must be refused, with the exact message, so that a refusal for the wrong reason
// also fails.
struct Refused {
  std::string name;
  std::string input;
  std::string message;
};

// A failed ASSERT returns from this helper only, so the loop over the table goes on with the next
// row. The helper has to stay void for that macro to compile.
void expect_parsed(const Parsed& c) {
  SCOPED_TRACE(c.name);
  const auto url = parse_url(c.input);
  ASSERT_TRUE(url.ok()) << url.error().message;
  EXPECT_EQ(*url, c.url);
  EXPECT_EQ(href(*url), c.href);
}

void expect_refused(const Refused& c) {
  SCOPED_TRACE(c.name);
  const auto url = parse_url(c.input);
  // The serialisation in the message is evaluated only if the address was accepted by mistake,
  // when there is a record to print.
  ASSERT_FALSE(url.ok()) << href(*url);
  EXPECT_EQ(url.error().message, c.message);
}

// https://<host>/ with nothing else: the base most rows change one field of.
Url web(std::string host, std::string path = "/") {
  // Fields not named here keep the defaults of Url, which the tables take as absent user
  // information, port, query and fragment.
  return Url{.scheme = "https",
             .host = std::move(host),
             .host_kind = HostKind::kDomain,
             .path = std::move(path)};
}

// Takes the record by value, so the caller's base is not changed and every other field carries
// over.
Url with_scheme(Url url, std::string scheme) {
  url.scheme = std::move(scheme);
  return url;
}

// One message for each part that can be wrong; several tables share them.
const std::string kNoScheme = "The address has no scheme.";
const std::string kNoHost = "The address has no host.";
const std::string kBadPort = "The address has an invalid port.";
const std::string kBadHost = "The address has an invalid host name.";
const std::string kBadIpv4 = "The address has an invalid IPv4 host.";
const std::string kBadIpv6 = "The address has an invalid IPv6 host.";

TEST(ParseUrl, CleansUpTheTextAndLowerCasesTheScheme) {
  const Parsed parsed[] = {
      {"spaces and controls around", " \t\x01https://h/\n ", web("h"), "https://h/"},
      {"tabs and line breaks inside", "ht\ntp\rs://h\t/a", web("h", "/a"), "https://h/a"},
      {"upper-case scheme", "HTTPS://h", web("h"), "https://h/"},
      {"http", "http://h/", with_scheme(web("h"), "http"), "http://h/"},
      {"another scheme stays opaque", "spotify:playlist:37i9dQZF1DXcBWIGoYBM5M",
       Url{.scheme = "spotify", .path = "playlist:37i9dQZF1DXcBWIGoYBM5M"},
       "spotify:playlist:37i9dQZF1DXcBWIGoYBM5M"},
      {"another scheme in capitals", "Spotify:x", Url{.scheme = "spotify", .path = "x"}, "spotify:x"},
      {"another scheme with an authority", "ftp://h/x", Url{.scheme = "ftp", .path = "//h/x"},
       "ftp://h/x"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  // A space inside the scheme is not removed as a tab would be, so "ht tp" is no scheme. There is
  // no base address either, which leaves "//h/x" without one.
  const Refused refused[] = {
      {"empty", "", kNoScheme},
      {"only spaces", "   ", kNoScheme},
      {"host and path only", "open.spotify.com/playlist/x", kNoScheme},
      {"scheme-relative", "//h/x", kNoScheme},
      {"scheme starting with a digit", "1http://h/", kNoScheme},
      {"space inside the scheme", "ht tp://h/", kNoScheme},
      {"not UTF-8", "https://h/\xFF", "The address is not valid UTF-8."},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(ParseUrl, SplitsTheAuthorityAtItsLastAtSign) {
  // The expected user information is given in its stored form, already percent-encoded.
  const auto user = [](std::string username, std::string password, std::string host, std::string path) {
    Url url = web(std::move(host), std::move(path));
    url.username = std::move(username);
    url.password = std::move(password);
    return url;
  };
  // The last at-sign in the authority separates the host: "a@b@h" has the user "a%40b" and the
  // host "h". The first colon separates the password, and a later one is encoded as "%3A". A
  // backslash counts as a slash and ends the authority, so in "vaskel.example\@evil.example" the
  // at-sign is already part of the path and the host is vaskel.example.
  const Parsed parsed[] = {
      {"user and password", "https://dj:secret@h/", user("dj", "secret", "h", "/"), "https://dj:secret@h/"},
      {"colon in the password", "https://dj:a:b@h/", user("dj", "a%3Ab", "h", "/"), "https://dj:a%3Ab@h/"},
      {"empty user information is none", "https://@h/", web("h"), "https://h/"},
      {"empty password is none", "https://dj:@h/", user("dj", "", "h", "/"), "https://dj@h/"},
      {"earlier at-signs are encoded", "https://a@b@h/", user("a%40b", "", "h", "/"), "https://a%40b@h/"},
      {"space in the user", "https://a b@h/", user("a%20b", "", "h", "/"), "https://a%20b@h/"},
      {"an at-sign after the authority is path", "https://h/a@b", web("h", "/a@b"), "https://h/a@b"},
      {"a backslash ends the authority", "https://vaskel.example\\@evil.example/x-setup.exe",
       web("vaskel.example", "/@evil.example/x-setup.exe"),
       "https://vaskel.example/@evil.example/x-setup.exe"},
      {"look-alike host is kept whole", "https://open.spotify.com.evil.example/playlist/ID",
       web("open.spotify.com.evil.example", "/playlist/ID"),
       "https://open.spotify.com.evil.example/playlist/ID"},
      {"no slashes", "https:h/x", web("h", "/x"), "https://h/x"},
      {"any run of slashes and backslashes", "https:/\\//h\\x", web("h", "/x"), "https://h/x"},
      {"a query ends the authority", "https://h?q", [] { Url u = web("h"); u.query = "q"; return u; }(),
       "https://h/?q"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  const Refused refused[] = {
      {"nothing after the scheme", "https://", kNoHost},
      {"only slashes", "https:///", kNoHost},
      {"user but no host", "https://dj@/x", kNoHost},
      {"at-sign alone", "https://@", kNoHost},
      {"port but no host", "https://:443/", kNoHost},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(ParseUrl, KeepsOnlyPortsThatAreNotTheDefault) {
  // nullopt means that no port is stored, which is different from port 0.
  const auto on_port = [](std::string scheme, std::optional<std::uint16_t> port) {
    Url url = with_scheme(web("h"), std::move(scheme));
    url.port = port;
    return url;
  };
  // The port is read as a number before it is compared with the default, so "0443" is dropped like
  // "443". The default belongs to the scheme: 80 is dropped for http and kept for https. Without
  // this, equal addresses would have different records.
  const Parsed parsed[] = {
      {"https default", "https://h:443/", on_port("https", std::nullopt), "https://h/"},
      {"default with a leading zero", "https://h:0443/", on_port("https", std::nullopt), "https://h/"},
      {"http default", "http://h:80/", on_port("http", std::nullopt), "http://h/"},
      {"http's default on https", "https://h:80/", on_port("https", 80), "https://h:80/"},
      {"another port", "https://h:8443/", on_port("https", 8443), "https://h:8443/"},
      {"zero", "https://h:0/", on_port("https", 0), "https://h:0/"},
      {"highest", "https://h:65535", on_port("https", 65535), "https://h:65535/"},
      {"empty is none", "https://h:/", on_port("https", std::nullopt), "https://h/"},
      {"after an IPv6 host", "https://[::1]:444/",
       Url{.scheme = "https", .host = "[::1]", .host_kind = HostKind::kIpv6, .port = 444, .path = "/"},
       "https://[::1]:444/"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  // 65536 is the first value that does not fit the 16-bit field. The twenty nines exceed 64 bits
  // too, so the range has to be checked before the sum can wrap. A file URL takes no port, so
  // there the colon makes the host invalid.
  const Refused refused[] = {
      {"beyond 65535", "https://h:65536/", kBadPort},
      {"far beyond", "https://h:99999999999999999999/", kBadPort},
      {"letters", "https://h:8a/", kBadPort},
      {"negative", "https://h:-1/", kBadPort},
      {"two colons", "https://h:1:2/", kBadPort},
      {"space", "https://h: 1/", kBadPort},
      {"on a file URL", "file://h:80/", kBadHost},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(ParseUrl, NormalisesDomainsAndRefusesForbiddenCharacters) {
  // Percent escapes are decoded before the name is mapped: "%6F%50en" becomes "oPen" and then
  // "open". "\xBC" and "cher" are separate literals because "c" is a hex digit and would otherwise
  // join the escape. "a1" ends in a digit, but its label is not a number, so it is a domain and no
  // IPv4 address.
  const Parsed parsed[] = {
      {"lower-cased", "https://OPEN.Spotify.COM/", web("open.spotify.com"), "https://open.spotify.com/"},
      {"final dot stays", "https://open.spotify.com./", web("open.spotify.com."),
       "https://open.spotify.com./"},
      {"percent-encoded letters decoded", "https://%6F%50en.spotify.com/", web("open.spotify.com"),
       "https://open.spotify.com/"},
      {"international name to xn--", "https://b\xC3\xBC" "cher.example/", web("xn--bcher-kva.example"),
       "https://xn--bcher-kva.example/"},
      {"sharp s kept (nontransitional)", "https://FA\xC3\x9F.example/", web("xn--fa-hia.example"),
       "https://xn--fa-hia.example/"},
      {"full-width letters mapped", "https://\xEF\xBD\x85\xEF\xBD\x98.com/", web("ex.com"),
       "https://ex.com/"},
      {"ASCII xn-- label only lower-cased", "https://XN--a.example/", web("xn--a.example"),
       "https://xn--a.example/"},
      {"label ending in a digit is a domain", "https://a1/", web("a1"), "https://a1/"},
      {"underscore allowed", "https://a_b.example/", web("a_b.example"), "https://a_b.example/"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  // Characters are checked after decoding, so "%2F" and "%20" are refused like a bare slash or
  // space would be, and "%25" because it leaves a percent sign. The last row puts a Hebrew letter
  // into a label that begins with a Latin one, which the IDNA rules for text direction forbid.
  const Refused refused[] = {
      {"less-than", "https://a<b/", kBadHost},
      {"caret", "https://a^b/", kBadHost},
      {"bar", "https://a|b/", kBadHost},
      {"encoded space", "https://a%20b/", kBadHost},
      {"encoded slash", "https://a%2Fb/", kBadHost},
      {"encoded percent", "https://a%25b/", kBadHost},
      {"encoded NUL", "https://a%00b/", kBadHost},
      {"encoded DEL", "https://a%7Fb/", kBadHost},
      {"encoded byte that is not UTF-8", "https://%FF.example/", kBadHost},
      {"replacement character", "https://\xEF\xBF\xBD.example/", kBadHost},
      {"international name with a forbidden character", "https://b\xC3\xBC<cher.example/", kBadHost},
      {"right-to-left label mixed wrongly", "https://a\xD7\x90" "1.example/", kBadHost},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(ParseUrl, ReadsIpv4AddressesInEveryNumberForm) {
  // Whatever form was written, the record holds four decimal parts.
  const auto ipv4 = [](std::string host) {
    return Url{.scheme = "http", .host = std::move(host), .host_kind = HostKind::kIpv4, .path = "/"};
  };
  // 0xC0 is 192 and octal 0250 is 168. A single number fills all 32 bits: 3232235521 is 192·2^24 +
  // 168·2^16 + 1. With three parts the last one fills 16 bits, so "192.168.1" ends in "0.1".
  // Escapes and full-width digits are turned into plain ones before the host is recognised as a
  // number.
  const Parsed parsed[] = {
      {"dotted decimal", "http://192.168.0.1/", ipv4("192.168.0.1"), "http://192.168.0.1/"},
      {"hex and octal parts", "http://0xC0.0250.0.1/", ipv4("192.168.0.1"), "http://192.168.0.1/"},
      {"one number", "http://3232235521/", ipv4("192.168.0.1"), "http://192.168.0.1/"},
      {"last part fills the rest", "http://192.168.1/", ipv4("192.168.0.1"), "http://192.168.0.1/"},
      {"highest", "http://4294967295/", ipv4("255.255.255.255"), "http://255.255.255.255/"},
      {"0x alone is zero", "http://0x/", ipv4("0.0.0.0"), "http://0.0.0.0/"},
      {"final dot", "http://1.2.3.4./", ipv4("1.2.3.4"), "http://1.2.3.4/"},
      {"percent-encoded digits", "http://%31.2.3.4/", ipv4("1.2.3.4"), "http://1.2.3.4/"},
      {"full-width digits", "http://\xEF\xBC\x91.2.3.4/", ipv4("1.2.3.4"), "http://1.2.3.4/"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  // A last label that looks like a number commits the host to IPv4, so "a.1" and "09" are errors
  // and do not fall back to being domains. In "1.2.65536" the last part has 16 bits and may reach
  // 65535. The huge hex value exceeds 64 bits and must not wrap into range.
  const Refused refused[] = {
      {"part above 255", "http://256.0.0.1/", kBadIpv4},
      {"five parts", "http://1.2.3.4.5/", kBadIpv4},
      {"beyond 32 bits", "http://4294967296/", kBadIpv4},
      {"last part too large for its place", "http://1.2.65536/", kBadIpv4},
      {"bad octal digit", "http://09/", kBadIpv4},
      {"empty part", "http://1..2/", kBadIpv4},
      {"a name before a number", "http://a.1/", kBadIpv4},
      {"huge hex", "http://0x100000000000000000000/", kBadIpv4},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(ParseUrl, ReadsIpv6AddressesAndCompressesTheirLongestZeroRun) {
  // The brackets are part of the stored host.
  const auto ipv6 = [](std::string host) {
    return Url{.scheme = "http", .host = std::move(host), .host_kind = HostKind::kIpv6, .path = "/"};
  };
  const Parsed parsed[] = {
      {"loopback", "http://[::1]/", ipv6("[::1]"), "http://[::1]/"},
      {"written out", "http://[0:0:0:0:0:0:0:1]/", ipv6("[::1]"), "http://[::1]/"},
      {"first of two equal runs", "http://[2001:DB8:0:0:1:0:0:1]/", ipv6("[2001:db8::1:0:0:1]"),
       "http://[2001:db8::1:0:0:1]/"},
      {"longer run wins", "http://[1:0:0:2:0:0:0:3]/", ipv6("[1:0:0:2::3]"), "http://[1:0:0:2::3]/"},
      {"single zero not compressed", "http://[1:0:2:3:4:5:6:7]/", ipv6("[1:0:2:3:4:5:6:7]"),
       "http://[1:0:2:3:4:5:6:7]/"},
      {"leading zeros dropped", "http://[0001:00a0::]/", ipv6("[1:a0::]"), "http://[1:a0::]/"},
      {"all zero", "http://[::]/", ipv6("[::]"), "http://[::]/"},
      {"embedded IPv4", "http://[::ffff:192.0.2.1]/", ipv6("[::ffff:c000:201]"),
       "http://[::ffff:c000:201]/"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  // The row with a NUL passes its length, 14, because a string built from the bare literal would
  // stop at the NUL. It would then test an unclosed bracket, which gives the same message and
  // would hide the mistake.
  const Refused refused[] = {
      {"unclosed", "http://[::1/", kBadIpv6},
      {"empty", "http://[]/", kBadIpv6},
      {"three colons", "http://[:::1]/", kBadIpv6},
      {"nine pieces", "http://[1:2:3:4:5:6:7:8:9]/", kBadIpv6},
      {"zone", "http://[::1%25eth0]/", kBadIpv6},
      {"not hex", "http://[g::1]/", kBadIpv6},
      {"five hex digits", "http://[12345::]/", kBadIpv6},
      {"NUL inside", std::string("http://[::1\0]/", 14), kBadIpv6},
      {"text after the bracket", "http://[::1]x/", kBadIpv6},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(ParseUrl, ResolvesDotSegmentsAndPercentEncodesThePath) {
  // "/a/./b/../c" drops the "." and lets ".." remove "b", which leaves "/a/c"; a ".." at the root
  // has nothing to remove. A final "." or ".." leaves a trailing slash. "%2e" counts as a dot, but
  // other escapes are neither decoded nor encoded again, so "%41" does not turn into "%2541" when
  // a serialised address is parsed once more.
  const Parsed parsed[] = {
      {"no path", "https://h", web("h", "/"), "https://h/"},
      {"dot segments", "https://h/a/./b/../c", web("h", "/a/c"), "https://h/a/c"},
      {"encoded dot segments", "https://h/a/%2e/b/%2E%2e/c", web("h", "/a/c"), "https://h/a/c"},
      {"mixed encoded double dot", "https://h/a/b/.%2E/c", web("h", "/a/c"), "https://h/a/c"},
      {"double dot at the root", "https://h/../../x", web("h", "/x"), "https://h/x"},
      {"final double dot", "https://h/a/..", web("h", "/"), "https://h/"},
      {"final dot", "https://h/a/.", web("h", "/a/"), "https://h/a/"},
      {"dots inside a name stay", "https://h/a..b/.c", web("h", "/a..b/.c"), "https://h/a..b/.c"},
      {"backslashes are slashes", "https://h/a\\b", web("h", "/a/b"), "https://h/a/b"},
      {"empty segments kept", "https://h/a//b/", web("h", "/a//b/"), "https://h/a//b/"},
      {"encoded characters", "https://h/a b\"<>`{}", web("h", "/a%20b%22%3C%3E%60%7B%7D"),
       "https://h/a%20b%22%3C%3E%60%7B%7D"},
      {"controls and DEL", "https://h/\x01\x7F", web("h", "/%01%7F"), "https://h/%01%7F"},
      {"non-ASCII as UTF-8 bytes", "https://h/\xC3\xA9", web("h", "/%C3%A9"), "https://h/%C3%A9"},
      {"escapes stay as written", "https://h/%41%zz%", web("h", "/%41%zz%"), "https://h/%41%zz%"},
      {"characters left alone", "https://h/!$&'()*+,;=:@^|~[]", web("h", "/!$&'()*+,;=:@^|~[]"),
       "https://h/!$&'()*+,;=:@^|~[]"},
      {"upper-case ending kept", "https://h/x-SETUP.EXE", web("h", "/x-SETUP.EXE"),
       "https://h/x-SETUP.EXE"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);
}

TEST(ParseUrl, TellsAnAbsentQueryOrFragmentFromAnEmptyOne) {
  // nullopt stands for a part that is absent and "" for one that is present and empty; the two
  // serialise differently.
  const auto parts = [](std::optional<std::string> query, std::optional<std::string> fragment) {
    Url url = web("h", "/p");
    url.query = std::move(query);
    url.fragment = std::move(fragment);
    return url;
  };
  // The first "#" ends the query, and a "?" after it is ordinary fragment text. The parts encode
  // different characters: an apostrophe becomes "%27" in the query and stays in the fragment. Dot
  // segments and backslashes mean nothing in a query, so "a/../b\c" is kept.
  const Parsed parsed[] = {
      {"neither", "https://h/p", parts(std::nullopt, std::nullopt), "https://h/p"},
      {"bare question mark", "https://h/p?", parts("", std::nullopt), "https://h/p?"},
      {"bare hash", "https://h/p#", parts(std::nullopt, ""), "https://h/p#"},
      {"both bare", "https://h/p?#", parts("", ""), "https://h/p?#"},
      {"encoded as each part needs", "https://h/p?a b'\"#c d`'", parts("a%20b%27%22", "c%20d%60'"),
       "https://h/p?a%20b%27%22#c%20d%60'"},
      {"question mark inside the fragment", "https://h/p#a?b", parts(std::nullopt, "a?b"),
       "https://h/p#a?b"},
      {"hash inside the fragment", "https://h/p?a#b#c", parts("a", "b#c"), "https://h/p?a#b#c"},
      {"slashes inside the query", "https://h/p?a/../b\\c", parts("a/../b\\c", std::nullopt),
       "https://h/p?a/../b\\c"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);
}

TEST(ParseUrl, ReadsFileUrlsWithTheirLocalHostAndDriveLetters) {
  // The defaults describe a file URL without a host, which is also how localhost is stored.
  const auto file = [](std::string path, std::string host = "", HostKind kind = HostKind::kNone) {
    return Url{.scheme = "file", .host = std::move(host), .host_kind = kind, .path = std::move(path)};
  };
  const Parsed parsed[] = {
      {"no host", "file:///home/dj/a%20b.mp3", file("/home/dj/a%20b.mp3"), "file:///home/dj/a%20b.mp3"},
      {"localhost is no host", "file://localhost/x", file("/x"), "file:///x"},
      {"localhost in capitals", "file://LOCALHOST/x", file("/x"), "file:///x"},
      {"another host", "file://Server/share/x", file("/share/x", "server", HostKind::kDomain),
       "file://server/share/x"},
      {"an IPv4 host", "file://1.2.3.4/x", file("/x", "1.2.3.4", HostKind::kIpv4), "file://1.2.3.4/x"},
      {"one slash", "file:/x", file("/x"), "file:///x"},
      {"no slash", "file:x", file("/x"), "file:///x"},
      {"backslashes", "file:\\\\h\\x", file("/x", "h", HostKind::kDomain), "file://h/x"},
      {"nothing", "file://", file("/"), "file:///"},
      {"drive letter", "file:///C:/Music/a.mp3", file("/C:/Music/a.mp3"), "file:///C:/Music/a.mp3"},
      {"drive letter with a bar", "file:///c|/x", file("/c:/x"), "file:///c:/x"},
      {"drive letter in the host's place", "file://C|/x", file("/C:/x"), "file:///C:/x"},
      {"double dot never pops the drive", "file:///C:/../../x", file("/C:/x"), "file:///C:/x"},
      {"drive letter later is a name", "file:///a/C|", file("/a/C|"), "file:///a/C|"},
      {"query and fragment", "file:///x?q#f", [] { Url u = Url{.scheme = "file", .path = "/x"};
         u.query = "q"; u.fragment = "f"; return u; }(), "file:///x?q#f"},
  };
  for (const Parsed& c : parsed) expect_parsed(c);

  // User information is not split off for files, so "dj@h" is refused as a host name. A host in
  // brackets is still read as IPv6 and gets that message.
  const Refused refused[] = {
      {"user information", "file://dj@h/x", kBadHost},
      {"bad IPv6 host", "file://[x]/", kBadIpv6},
  };
  for (const Refused& c : refused) expect_refused(c);
}

TEST(PathSegments, GivesTheTextsBetweenSlashesAsTheyStand) {
  struct Case {
    std::string input;
    std::vector<std::string_view> segments;
  };
  // A path of "/" has one empty segment, and a trailing slash adds one at the end. Escapes are not
  // decoded, so "a%2Fb" stays one segment. Query and fragment do not count, and an opaque path
  // gives no segments.
  const Case cases[] = {
      {"https://h", {""}},
      {"https://h/", {""}},
      {"https://open.spotify.com/playlist/ID", {"playlist", "ID"}},
      {"https://open.spotify.com/intl-de/playlist/ID/", {"intl-de", "playlist", "ID", ""}},
      {"https://open.spotify.com/playlist//ID", {"playlist", "", "ID"}},
      {"https://h/a%2Fb/c%20d", {"a%2Fb", "c%20d"}},
      {"https://h/a?b/c#d/e", {"a"}},
      {"spotify:playlist:ID", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The segments are string views, which own no text, so the parsed address stays in a variable
    // until they have been compared.
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(path_segments(*url), c.segments);
  }
}

}  // namespace
}  // namespace vaskel::platform

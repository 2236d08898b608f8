// How the page's requests under the app's own origin find their answer in
// the embedded assets; shared by the desktop shell's custom scheme and the
// loopback test bridge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/asset_table.hpp"

namespace vaskel::shell {

// The origin of the page in the desktop shell; it keys the page's stored
// data, so it never changes.
inline constexpr std::string_view kAppOrigin = "vaskel://app";

// True for an address of the app's own page: the app's origin followed by
// "/". Navigation and the command bridge accept nothing else.
bool is_app_page_uri(std::string_view uri);

// The request path of an address of the app's own page ("/", "/assets/…"),
// cut at "?" and "#"; none for any other address.
std::optional<std::string> app_request_path(std::string_view uri);

struct ResolvedAsset {
  std::string path;   // the asset path found, with its leading "/"
  std::string bytes;  // decompressed
  bool operator==(const ResolvedAsset&) const = default;
};

// The lookup of one request path ("/", "/assets/index-….js", "/x?y" already
// cut at "?"): one trailing "/" cut, percent-decoded, one leading "/" cut,
// empty meaning "index.html"; then the path itself, path + ".html",
// path + "/index.html" and finally "index.html". None only when the table
// holds none of them.
std::optional<ResolvedAsset> resolve_asset_request(const EmbeddedAssetTable& table,
                                                   std::string_view request_path);

// "%41" becomes "A" byte by byte; an escape that is not two hex digits
// stays as it is.
std::string percent_decode(std::string_view text);

// By the asset path's extension: text/html, text/javascript, text/css, else
// application/octet-stream.
std::string_view content_type_of(std::string_view asset_path);

struct AssetResponse {
  std::string body;
  std::string_view content_type;
  // Sent as the Content-Security-Policy header; HTML answers only.
  std::optional<std::string> content_security_policy;
};

// The answer to one request path; none only when the table has no entry
// document.
std::optional<AssetResponse> respond_to_asset_request(const EmbeddedAssetTable& table,
                                                     std::string_view request_path);

}  // namespace vaskel::shell

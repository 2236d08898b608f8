/*
 * Turns an address into an asset and its headers. An address is first checked against the app's
 * origin and cut down to its path; the path is then decoded and tried against the table under
 * several names, and the name that matched decides the content type and the policy. Nothing here
 * keeps state between requests.
 */
#include "shell/asset_request.hpp"

#include "shell/security_policy.hpp"

namespace vaskel::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool is_app_page_uri(std::string_view uri) {
  return uri.size() > kAppOrigin.size() && uri.starts_with(kAppOrigin) &&
         uri[kAppOrigin.size()] == '/';
}

std::optional<std::string> app_request_path(std::string_view uri) {
  if (!is_app_page_uri(uri)) return std::nullopt;
  std::string_view path = uri.substr(kAppOrigin.size());
  path = path.substr(0, path.find_first_of("?#"));
  return std::string(path);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the "%", so a trailing "%4" is copied as it stands. In "%41" the
    // digits give 4 * 16 + 1 = 65, "A". Output is not decoded again: "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::optional<ResolvedAsset> resolve_asset_request(const EmbeddedAssetTable& table,
                                                   std::string_view request_path) {
  // Cut before decoding, so an escaped slash at the end survives: "/a%2F" becomes "a/".
  if (ends_with(request_path, "/")) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // Order matters: the exact name wins, and the entry document comes last, so an unknown path such
  // as "/x" is answered with that page instead of an error.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                    "/index.html"};
  for (const std::string& candidate : candidates) {
    if (!table.contains(candidate)) continue;
    auto bytes = table.get(candidate);
    if (!bytes) return std::nullopt;  // fixed at build time; never happens
    return ResolvedAsset{candidate, std::move(*bytes)};
  }
  return std::nullopt;
}

std::string_view content_type_of(std::string_view asset_path) {
  if (ends_with(asset_path, ".html")) return "text/html";
  if (ends_with(asset_path, ".js")) return "text/javascript";
  if (ends_with(asset_path, ".css")) return "text/css";
  return "application/octet-stream";
}

std::optional<AssetResponse> respond_to_asset_request(const EmbeddedAssetTable& table,
                                                     std::string_view request_path) {
  auto found = resolve_asset_request(table, request_path);
  if (!found) return std::nullopt;
  AssetResponse response{std::move(found->bytes), content_type_of(found->path), std::nullopt};
  if (ends_with(found->path, ".html")) {
    // Looked up by the path found, not the one requested, so a request that fell back to the entry
    // document gets that page's hashes.
    response.content_security_policy =
        content_security_policy(table.hash_sources_for_page(found->path));
  }
  return response;
}

}  // namespace vaskel::shell

#include "updates/release_validation.hpp"

#include "platform/semantic_version.hpp"
#include "platform/url.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::updates {

namespace {

constexpr std::size_t kMaxNotesBytes = 32000;

bool is_official_host(const platform::Url& url) {
  // An IP address is never official, even one that some day serves the
  // domain.
  return url.host_kind == platform::HostKind::kDomain &&
         (url.host == kProductDomain || url.host == kDownloadHost);
}

// The parser has already lower-cased scheme and host, turned an
// international host into its ASCII form and dropped an explicit 443.
bool is_official_installer_url(const platform::Url& url) {
  return url.scheme == "https" && is_official_host(url) && url.username.empty() &&
         url.password.empty() && !url.port && url.path.ends_with(kDownloadEnding) &&
         !url.query && !url.fragment;
}

// A stable release above the running version. Build metadata takes part,
// unlike in SemVer precedence: 1.5.4+7 is newer than 1.5.4.
bool is_newer_stable_release(const platform::SemanticVersion& release,
                             const platform::SemanticVersion& running) {
  return release.pre_release.empty() && release > running;
}

}  // namespace

Result<ValidatedRelease> validate_update_release(UpdateRelease release,
                                                 std::string_view running_version) {
  const auto version = platform::parse_semantic_version(release.version);
  if (!version) return fail("Invalid release version.");
  const auto running = platform::parse_semantic_version(running_version);
  if (!running) return fail("Invalid application version.");
  const auto url = platform::parse_url(release.download_url);
  if (!url) return fail("Invalid update download URL.");
  if (!is_official_installer_url(*url)) {
    return fail("Update download must use an official Vaskel HTTPS installer URL.");
  }
  if (release.notes.size() > kMaxNotesBytes) return fail("Release notes are too large.");

  release.available = is_newer_stable_release(*version, *running);
  return ValidatedRelease{std::move(release), platform::href(*url)};
}

}  // namespace vaskel::updates

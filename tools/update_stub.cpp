/*
 * Swaps two update commands for ones fed by a fixed answer. Text is parsed into a stub,
 * with_update_stub keeps it in a global and repoints the matching table entries, and those
 * commands then build a release from it on demand.
 */
#include "tools/update_stub.hpp"

#include "app/product.hpp"
#include "updates/release_fetch.hpp"
#include "updates/update_commands.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::tools {

namespace {

// Set once by with_update_stub before any command runs; only read after.
std::optional<UpdateStub> g_stub;

updates::ReleaseSource stubbed_source() {
  // Reads g_stub only when the source is called; it must be set by then, since dereferencing an
  // empty optional is undefined.
  return [] { return stub_release(*g_stub); };
}

app::Answer stubbed_check(app::Arguments&) {
  return app::answer(updates::check_for_updates(stubbed_source()));
}

app::Answer stubbed_download(app::Arguments& args) {
  return app::answer(updates::open_update_download(stubbed_source(), args.host().browser()));
}

}  // namespace

std::optional<UpdateStub> parse_update_stub(std::string_view text) {
  if (text == "current") return UpdateStub{UpdateStub::Kind::Current, {}, {}};
  if (text == "offline") return UpdateStub{UpdateStub::Kind::Offline, {}, {}};
  constexpr std::string_view kAvailable = "available:";
  if (!text.starts_with(kAvailable)) return std::nullopt;
  text.remove_prefix(kAvailable.size());
  const auto colon = text.find(':');
  // The version may not be empty, but the notes may: "available:1.2.0:" gives version 1.2.0 with
  // empty notes, while "available:1.2.0" lacks the second colon and gives none.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  return UpdateStub{UpdateStub::Kind::Available, std::string(text.substr(0, colon)),
                    std::string(text.substr(colon + 1))};
}

Result<updates::ValidatedRelease> stub_release(const UpdateStub& stub) {
  if (stub.kind == UpdateStub::Kind::Offline) return fail(std::string(updates::kUpdateUnavailableMessage));
  const std::string version =
      stub.kind == UpdateStub::Kind::Current ? std::string(app::kVersion) : stub.version;
  updates::UpdateRelease release;
  release.version = version;
  release.notes = stub.notes;
  // The version is part of the file name, so 1.2.0 gives a path starting with /vaskel_1.2.0.
  release.download_url = "https://" + std::string(updates::kDownloadHost) + "/vaskel_" + version +
                         std::string(updates::kDownloadEnding);
  return updates::validate_update_release(std::move(release), app::kVersion);
}

std::vector<app::Command> with_update_stub(std::span<const app::Command> table, UpdateStub stub) {
  g_stub = std::move(stub);
  // Works on a copy, so the caller's table keeps its own functions; entries with other names pass
  // through unchanged.
  std::vector<app::Command> stubbed(table.begin(), table.end());
  for (app::Command& command : stubbed) {
    if (command.name == "check_for_updates") command.run = stubbed_check;
    if (command.name == "open_update_download") command.run = stubbed_download;
  }
  return stubbed;
}

}  // namespace vaskel::tools

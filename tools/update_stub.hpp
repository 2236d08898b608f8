// The loopback test bridge's stand-in for the update endpoint: a fixed
// answer for browser tests, which must neither reach the network nor open
// a browser. The record it stands for passes the product's own validation,
// and a download is handed to the bridge's recording opener.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.hpp"
#include "common/result.hpp"
#include "updates/release_validation.hpp"

namespace vaskel::tools {

struct UpdateStub {
  enum class Kind {
    Available,  // the endpoint offers `version` with `notes`
    Current,    // the endpoint offers the running version
    Offline,    // no connection can be made
  };
  Kind kind = Kind::Offline;
  std::string version;
  std::string notes;
  bool operator==(const UpdateStub&) const = default;
};

// "available:<version>:<notes>" (the notes may hold colons and line
// breaks), "current" or "offline"; none for anything else.
std::optional<UpdateStub> parse_update_stub(std::string_view text);

// The record the endpoint would send for `stub`, with an official
// installer address, validated against the running version; or the
// fetch's message for no connection.
Result<updates::ValidatedRelease> stub_release(const UpdateStub& stub);

// `table` with check_for_updates and open_update_download answering from
// `stub` through the update commands' own logic. The entries of a command
// table are plain functions, so the stub is kept for the life of the
// process: call this once, before serving.
std::vector<app::Command> with_update_stub(std::span<const app::Command> table, UpdateStub stub);

}  // namespace vaskel::tools

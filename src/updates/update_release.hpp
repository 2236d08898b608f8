// The release record of the update endpoint: the latest stable release,
// its notes and its installer download, and whether it is newer than the
// running program.
#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"

namespace vaskel::updates {

struct UpdateRelease {
  std::string version;       // a semantic version, as received
  std::string notes;         // plain text, as received
  std::string download_url;  // the installer's address exactly as received, not normalised
  // Newer than the running program. Computed by the validation: the
  // endpoint's own value is read but never believed.
  bool available = false;
  bool operator==(const UpdateRelease&) const = default;
};

// {"version":…,"notes":…,"downloadUrl":…,"available":…} in this order.
void to_json(OrderedJson& json, const UpdateRelease& release);

// The record from a response body, which must be exactly one JSON object
// (white space around it allowed): "version", "notes" and "downloadUrl"
// strings required, "available" a boolean when present; keys compared
// exactly; other keys ignored. Fails, with a reason in the JSON reader's
// wording, on anything else: a record key given twice, a missing one, a
// value of the wrong type, a second value, a byte-order mark, a NUL byte,
// text that is not JSON or not UTF-8.
Result<UpdateRelease> read_update_release(std::string_view body);

}  // namespace vaskel::updates

#include "playlist/editing_verdict_check.hpp"

#include <algorithm>

#include "common/fill.hpp"
#include "library/editing_verdict.hpp"
#include "library/schema_version.hpp"

namespace vaskel::playlist {

namespace {

std::string joined(const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& warning : warnings) {
    if (!text.empty()) text += ' ';
    text += warning;
  }
  return text;
}

}  // namespace

Result<void> check_editing_verdict(const std::optional<std::string>& schema_version, bool editable,
                                   const std::vector<std::string>& warnings) {
  if (!library::is_editable_schema_version(schema_version)) {
    // A program at work on the library (a database held past the busy
    // budget, a hot journal) leaves the schema unread or stale: the refusal
    // says that the library is in use, not that its schema is unknown.
    const std::vector<std::string> in_use = library::in_use_warnings(warnings);
    if (!in_use.empty()) return fail(joined(in_use));
    // Without the schema warning the schema was not judged (the main
    // database is missing or was refused): the warnings say why.
    const bool schema_judged = std::find(warnings.begin(), warnings.end(), library::kSchemaWarning) != warnings.end();
    if (!schema_judged && !warnings.empty()) return fail(joined(warnings));
    return fail(fill_in("Playlist editing is enabled only for the tested Engine schema 3.0.2. This media reports {}.",
                        schema_version.value_or("an unknown schema")));
  }
  if (editable) return {};
  if (warnings.empty()) return fail("The library did not pass the editing safety checks.");
  return fail(joined(warnings));
}

}  // namespace vaskel::playlist

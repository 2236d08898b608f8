/*
 * Turns the facts gathered about a library into warning texts and into a yes or no on editing. The
 * two are worked out separately from the same VerdictFacts, neither calling the other, so a new
 * fact that bars editing has to be tested in both. in_use_warnings() works later, on the finished
 * texts alone.
 */
#include "library/editing_verdict.hpp"

#include <algorithm>
#include <iterator>

#include "common/fill.hpp"
#include "library/playlist_ancestry.hpp"
#include "library/read_witness.hpp"
#include "library/schema_version.hpp"
#include "library/write_access.hpp"

namespace vaskel::library {

std::vector<std::string> editing_warnings(const VerdictFacts& facts) {
  std::vector<std::string> warnings;
  const auto warn_if = [&](bool condition, std::string_view warning) {
    if (condition) warnings.emplace_back(warning);
  };
  warn_if(!facts.main_database_present, kMissingMainDatabaseWarning);
  if (facts.main_database_link) warnings.push_back(fill_in(kLinkedMainDatabaseWarning, *facts.main_database_link));
  warn_if(!facts.all_databases_intact, kIntegrityWarning);
  for (const std::string& name : facts.unchecked_databases) warnings.push_back(fill_in(kUncheckedNameWarning, name));
  warn_if(facts.active_companion_files, kTransactionFilesWarning);
  warn_if(facts.held_database, kHeldDatabaseWarning);
  if (facts.refusal) warnings.push_back(*facts.refusal);
  warn_if(facts.written_while_read, kWrittenWhileReadMessage);
  // `consistent` starts out false and `schema_version` empty, so without this test a database that
  // was never read would be reported as inconsistent and of the wrong schema.
  if (!facts.main_content_unknown) {
    warn_if(!facts.consistent, kInconsistencyWarning);
    warn_if(facts.parent_cycle, kParentCycleWarning);
    warn_if(facts.nested_too_deep, fill_in(kNestingWarning, kMaxPlaylistLevels));
    warn_if(facts.main_database_present && !is_editable_schema_version(facts.schema_version), kSchemaWarning);
    if (facts.schema_deviation) warnings.push_back(*facts.schema_deviation);
  }
  if (facts.unwritable) warnings.push_back(fill_in(kUnwritableWarning, *facts.unwritable));
  return warnings;
}

// `facts.schema_version` is tested even without a main database; the presence test before it has
// then already decided.
bool is_editable(const VerdictFacts& facts) {
  return facts.main_database_present && !facts.main_database_link && facts.all_databases_intact && facts.unchecked_databases.empty() &&
         !facts.active_companion_files && !facts.held_database && !facts.refusal && !facts.main_content_unknown &&
         facts.consistent &&
         !facts.parent_cycle && !facts.nested_too_deep && is_editable_schema_version(facts.schema_version) &&
         !facts.schema_deviation && !facts.unwritable;
}

std::vector<std::string> in_use_warnings(const std::vector<std::string>& warnings) {
  std::vector<std::string> in_use;
  // Warnings are recognised by their whole text, which works because neither of these two has a {}
  // to fill in. A warning with a filled-in name would not compare equal to its constant.
  std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(in_use), [](const std::string& warning) {
    return warning == kTransactionFilesWarning || warning == kHeldDatabaseWarning;
  });
  return in_use;
}

}  // namespace vaskel::library

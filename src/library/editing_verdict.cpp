#include "library/editing_verdict.hpp"

#include "library/schema_version.hpp"

namespace vaskel::library {

std::vector<std::string> editing_warnings(const VerdictFacts& facts) {
  std::vector<std::string> warnings;
  const auto warn_if = [&](bool condition, std::string_view warning) {
    if (condition) warnings.emplace_back(warning);
  };
  warn_if(!facts.main_database_present, kMissingMainDatabaseWarning);
  warn_if(!facts.all_databases_intact, kIntegrityWarning);
  warn_if(facts.active_companion_files, kTransactionFilesWarning);
  warn_if(!facts.consistent, kInconsistencyWarning);
  warn_if(facts.main_database_present && !is_editable_schema_version(facts.schema_version),
          kSchemaWarning);
  return warnings;
}

bool is_editable(const VerdictFacts& facts) {
  return facts.main_database_present && facts.all_databases_intact &&
         !facts.active_companion_files && facts.consistent &&
         is_editable_schema_version(facts.schema_version);
}

}  // namespace vaskel::library

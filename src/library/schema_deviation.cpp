#include "library/schema_deviation.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/engine_schema.hpp"
#include "library/folded_sql.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kObjectsSql =
    "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') ORDER BY rowid";

constexpr std::string_view kConsequence =
    " Editing is disabled; the library remains available for read-only browsing.";
constexpr std::string_view kExtraTrigger = "m.db holds a trigger “{}” that Engine DJ 3.0.2 does not define.";
constexpr std::string_view kChangedObject = "The {} “{}” of m.db differs from Engine DJ 3.0.2's own.";
constexpr std::string_view kMissingObject = "m.db lacks Engine DJ 3.0.2's {} “{}”.";
constexpr std::string_view kUnreadable = "The schema of m.db could not be compared with Engine DJ 3.0.2's own: {}.";

struct LibraryObject {
  std::string type;
  std::string name;
  std::string sql;  // folded
};

Result<std::vector<LibraryObject>> read_objects(const Connection& connection) {
  auto statement = Statement::prepare(connection, kObjectsSql);
  if (!statement) return std::move(statement).error();
  std::vector<LibraryObject> objects;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) return objects;
    auto type = statement->text(0);
    auto name = statement->text(1);
    auto sql = statement->optional_text(2);
    if (!type || !name || !sql) return fail("an object of sqlite_master is not text");
    objects.push_back({std::move(type).value(), std::move(name).value(), folded_sql(sql->value_or(""))});
  }
}

// Triggers have names of their own; tables and views share theirs.
bool same_namespace(std::string_view a, std::string_view b) { return (a == "trigger") == (b == "trigger"); }

const EngineObject* engine_object(std::string_view type, std::string_view name) {
  const std::span<const EngineObject> objects = engine_3_0_2_objects();
  const auto found = std::find_if(objects.begin(), objects.end(), [&](const EngineObject& object) {
    return same_namespace(object.type, type) && equals_ascii_case_insensitive(name, object.name);
  });
  return found == objects.end() ? nullptr : &*found;
}

std::string warning(std::string text) { return text + std::string(kConsequence); }

}  // namespace

std::optional<std::string> find_schema_deviation(const Connection& connection) {
  auto objects = read_objects(connection);
  if (!objects) return warning(fill_in(kUnreadable, objects.error().message));

  std::vector<const EngineObject*> seen;
  for (const LibraryObject& object : *objects) {
    const EngineObject* engine = engine_object(object.type, object.name);
    if (engine == nullptr) {
      if (object.type == "trigger") return warning(fill_in(kExtraTrigger, object.name));
      continue;  // a table or view the writer does not depend on
    }
    if (object.type != engine->type || object.sql != engine->sql) {
      return warning(fill_in(kChangedObject, engine->type, engine->name));
    }
    seen.push_back(engine);
  }
  for (const EngineObject& engine : engine_3_0_2_objects()) {
    if (std::find(seen.begin(), seen.end(), &engine) == seen.end()) {
      return warning(fill_in(kMissingObject, engine.type, engine.name));
    }
  }
  return std::nullopt;
}

}  // namespace vaskel::library

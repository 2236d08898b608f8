#include "library/schema_deviation.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/engine_schema.hpp"
#include "library/folded_sql.hpp"
#include "library/tables/information_table.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"
#include "library/tables/track_table.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kObjectsSql =
    "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'view', 'trigger', 'index') "
    "ORDER BY rowid";

constexpr std::string_view kConsequence =
    " Editing is disabled; the library remains available for read-only browsing.";
constexpr std::string_view kExtraTrigger = "m.db holds a trigger “{}” that Engine DJ 3.0.2 does not define.";
constexpr std::string_view kExtraIndex =
    "m.db holds an index “{}” on the table “{}” that Engine DJ 3.0.2 does not define: the rows a write adds there "
    "would have to fit it too.";
constexpr std::string_view kChangedObject = "The {} “{}” of m.db differs from Engine DJ 3.0.2's own.";
constexpr std::string_view kMissingObject = "m.db lacks Engine DJ 3.0.2's {} “{}”.";
constexpr std::string_view kUnreadable = "The schema of m.db could not be compared with Engine DJ 3.0.2's own: {}.";
constexpr std::string_view kActingForeignKey =
    "m.db holds a table “{}” that Engine DJ 3.0.2 does not define, whose foreign key on “{}” acts ON {} {}: a "
    "write would change its rows too.";

// The tables whose rows a write changes, or Engine's triggers change or
// read along: a foreign key on one of them that acts changes another
// table's rows inside the write.
constexpr std::array<std::string_view, 4> kTablesOfTheWrite = {kInformationTable, kTrackTable, kPlaylistTable,
                                                               kPlaylistEntityTable};
// The tables a write adds rows to: an index on one of them (a UNIQUE one,
// one on an expression) can refuse those rows.
constexpr std::array<std::string_view, 2> kWrittenTables = {kPlaylistTable, kPlaylistEntityTable};

// Each reference of a foreign key: the table it names, and its actions.
constexpr std::string_view kForeignKeysSql = "SELECT \"table\", on_update, on_delete FROM pragma_foreign_key_list(?1)";

struct LibraryObject {
  std::string type;
  std::string name;
  std::string table;  // the one an index or trigger is on; a table's or view's own name
  std::string sql;    // folded; empty for the index of a constraint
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
    auto table = statement->text(2);
    auto sql = statement->optional_text(3);
    if (!type || !name || !table || !sql) return fail("an object of sqlite_master is not text");
    objects.push_back({std::move(type).value(), std::move(name).value(), std::move(table).value(),
                       folded_sql(sql->value_or(""))});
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

bool is_one_of(std::span<const std::string_view> names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view each) { return equals_ascii_case_insensitive(name, each); });
}

// The warning for an index of the library on a table the write adds rows
// to that is not Engine DJ's own, or differs from it; none for any other.
std::optional<std::string> index_deviation(const LibraryObject& index) {
  if (index.sql.empty() || !is_one_of(kWrittenTables, index.table)) return std::nullopt;
  const std::span<const EngineObject> own = engine_3_0_2_indexes_of_written_tables();
  const auto found = std::find_if(own.begin(), own.end(), [&](const EngineObject& object) {
    return equals_ascii_case_insensitive(index.name, object.name);
  });
  if (found == own.end()) return warning(fill_in(kExtraIndex, index.name, index.table));
  if (index.sql != found->sql) return warning(fill_in(kChangedObject, found->type, found->name));
  return std::nullopt;
}

bool acts(std::string_view action) {
  return !equals_ascii_case_insensitive(action, "NO ACTION") && !equals_ascii_case_insensitive(action, "RESTRICT");
}

// The warning for the first foreign key of `table` on a table of the
// write that acts on an update or a delete; none when no key does.
Result<std::optional<std::string>> acting_foreign_key(const Connection& connection, const std::string& table) {
  auto statement = Statement::prepare(connection, kForeignKeysSql);
  if (!statement) return std::move(statement).error();
  if (auto bound = statement->bind(1, table); !bound) return std::move(bound).error();
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) return std::optional<std::string>();
    auto parent = statement->text(0);
    auto on_update = statement->text(1);
    auto on_delete = statement->text(2);
    if (!parent || !on_update || !on_delete) return fail("a foreign key of sqlite_master is not text");
    if (!is_one_of(kTablesOfTheWrite, *parent)) continue;
    if (acts(*on_update)) return std::optional(fill_in(kActingForeignKey, table, *parent, "UPDATE", *on_update));
    if (acts(*on_delete)) return std::optional(fill_in(kActingForeignKey, table, *parent, "DELETE", *on_delete));
  }
}

}  // namespace

std::optional<std::string> find_schema_deviation(const Connection& connection) {
  auto objects = read_objects(connection);
  if (!objects) return warning(fill_in(kUnreadable, objects.error().message));

  std::vector<const EngineObject*> seen;
  for (const LibraryObject& object : *objects) {
    if (object.type == "index") {
      if (auto deviation = index_deviation(object)) return deviation;
      continue;
    }
    const EngineObject* engine = engine_object(object.type, object.name);
    if (engine == nullptr) {
      if (object.type == "trigger") return warning(fill_in(kExtraTrigger, object.name));
      if (object.type == "table") {
        auto acting = acting_foreign_key(connection, object.name);
        if (!acting) return warning(fill_in(kUnreadable, acting.error().message));
        if (*acting) return warning(std::move(**acting));
      }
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

// Engine DJ 3.0.2's own definitions of what the playlist writer depends on:
// every trigger of the schema, which run inside the writer's statements,
// the tables and views those statements and triggers read or write, and
// PreparelistEntity, Engine's one other table whose foreign key acts (on
// deleting a track), which would otherwise be taken for a foreign one.
// Taken from the empty database Engine DJ makes, white space folded; its
// desktop and player releases of this schema define them alike.
#pragma once

#include <span>
#include <string_view>

namespace vaskel::library {

struct EngineObject {
  std::string_view type;  // as sqlite_master names it: "table", "view" or "trigger"
  std::string_view name;
  std::string_view sql;   // the CREATE statement, folded_sql
};

// The tables, then the views, then the triggers, each in Engine DJ's order.
std::span<const EngineObject> engine_3_0_2_objects();

// Engine DJ's own indexes on the tables the writer adds rows to, Playlist
// and PlaylistEntity, besides those of their constraints, which have no
// definition of their own.
std::span<const EngineObject> engine_3_0_2_indexes_of_written_tables();

}  // namespace vaskel::library

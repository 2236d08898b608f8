// Whether a library may be edited, and the warnings that say why not. The
// playlist writer refuses with these same texts, so they are written once,
// here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::library {

inline constexpr std::string_view kMissingMainDatabaseWarning =
    "Main library database m.db is missing. Tracks and playlists cannot be read or edited from "
    "this selection.";
// Names the target the link gives.
inline constexpr std::string_view kLinkedMainDatabaseWarning =
    "m.db is a symbolic link to {}: only an m.db that lies in the folder Database2 itself is edited. Editing is "
    "disabled; the library remains available for read-only browsing.";
inline constexpr std::string_view kIntegrityWarning =
    "At least one SQLite database did not pass the read-only integrity check.";
// Names a database file that was not opened, as text with its invalid
// bytes replaced.
inline constexpr std::string_view kUncheckedNameWarning =
    "A database of the library has a name that is not valid UTF-8 ({}); it was not checked. Editing is "
    "disabled.";
inline constexpr std::string_view kTransactionFilesWarning =
    "Non-empty SQLite transaction files were found. Close Engine DJ and safely eject the media "
    "before any future editing operation.";
inline constexpr std::string_view kHeldDatabaseWarning =
    "A database of the library is held by another program. Close Engine DJ and safely eject the media before "
    "any future editing operation.";
inline constexpr std::string_view kInconsistencyWarning =
    "The playlist tree or track-order chains contain logical inconsistencies. Editing is disabled.";
// Each names what made the library inconsistent, after kInconsistencyWarning.
inline constexpr std::string_view kParentCycleWarning =
    "A playlist is its own ancestor: its parent playlists form a cycle.";
inline constexpr std::string_view kNestingWarning = "Playlists are nested more than {} levels deep.";
inline constexpr std::string_view kSchemaWarning =
    "This version edits only the tested Engine DJ schema 3.0.2. The library remains available for "
    "read-only browsing.";

// The facts the verdict rests on.
struct VerdictFacts {
  bool main_database_present = false;
  // What the main database names when it is a symbolic link. Every read
  // follows the link, but a write is not made through one: SQLite keeps the
  // journal or log beside the file the link resolves to, where the gates
  // do not look for it, and a backup, which copies no link, would hold no
  // m.db to go back to.
  std::optional<std::string> main_database_link;
  bool all_databases_intact = false;
  // The names of the databases left unchecked, their names not being
  // valid UTF-8, which no database connection takes.
  std::vector<std::string> unchecked_databases;
  bool active_companion_files = false;
  // A database could not be read because another program holds it past
  // the command's busy budget.
  bool held_database = false;
  // What the main database holds could not be read as it is: another
  // program holds it, or its own transaction files are active (what they
  // hold is not read). Its consistency and schema are then unknown, and no
  // warning is given about them.
  bool main_content_unknown = false;
  // Another program wrote the main database while its consistency was
  // read, and what was read did not hold together: its content counts as
  // unknown, with kWrittenWhileReadMessage as the one warning about it.
  bool written_while_read = false;
  bool consistent = false;
  bool parent_cycle = false;     // a playlist is its own ancestor
  bool nested_too_deep = false;  // deeper than kMaxPlaylistLevels
  std::optional<std::string> schema_version;  // of the main database's record
  // Why a database was not read at all (its objects are not Engine DJ's):
  // the one warning about it. When it is the main database, its content
  // counts as unknown too.
  std::optional<std::string> refusal;
  // On the editable schema: the warning that names the first object of the
  // main database that is not Engine DJ's own (schema_deviation.hpp).
  std::optional<std::string> schema_deviation;
  // What keeps this process from writing the library at all
  // (write_access.hpp): the one warning about it.
  std::optional<std::string> unwritable;
};

// The warnings, in their fixed order. Without a main database the schema
// warning is left out: the missing-database warning stands for it. That
// the library cannot be written comes last, and also when its content is
// unknown.
std::vector<std::string> editing_warnings(const VerdictFacts& facts);

// True exactly when there is no warning: main database present and no link, every
// database checked and intact, no active companion file, no held database,
// none refused, the main database's content known,
// consistent (no parent cycle, no nesting too deep), schema "3.0.2" with
// Engine DJ's own definitions, and the library writable.
bool is_editable(const VerdictFacts& facts);

// Those of `warnings` that say a program is at work on the library (active
// transaction files, a held database), in their order: what else the
// inspection read may then be missing or stale, its schema version
// included.
std::vector<std::string> in_use_warnings(const std::vector<std::string>& warnings);

}  // namespace vaskel::library

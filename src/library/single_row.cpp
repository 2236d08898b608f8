/*
 * Runs statements of which at most the first row matters and turns that row into a plain value, a
 * small struct or an error. The readers that take a Statement go through query_first_row, which
 * binds, steps once, reads and resets, so a caller can run the same prepared statement again.
 * Those that take a connection prepare a statement for the one call and build on the former.
 * Errors travel up as Result until a few outer helpers fold them into none or zero.
 */
#include "library/single_row.hpp"

#include <array>

#include "common/fill.hpp"

namespace vaskel::library {

namespace {

// Both sides are lowered because SQLite matches table names without regard to ASCII case while =
// on text does not; a view of that name is not counted.
constexpr std::string_view kTableExistsSql =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)";

// Leaves the statement reset however the query ends.
class ResetOnExit {
 public:
  explicit ResetOnExit(Statement& statement) : statement_(statement) {}
  // A SQLite statement left on a row keeps its read transaction open, and binding to it again is
  // refused until it is reset.
  ~ResetOnExit() { statement_.reset(); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  // Held by reference, so the statement must outlive this guard.
  Statement& statement_;
};

// The common steps of every member: bind, step once, read the first row.
template <class Read>
auto query_first_row(Statement& statement, std::span<const SqlParameter> parameters, Read read)
    -> decltype(read(statement)) {
  // Made before the binding, so that a failed bind or step resets the statement too.
  ResetOnExit reset(statement);
  if (auto bound = bind_parameters(statement, parameters); !bound) return std::move(bound).error();
  auto row = statement.step();
  if (!row) return std::move(row).error();
  // An empty result is an error here, so a query that may find nothing needs an aggregate such as
  // COUNT(*) or a caller that expects the failure.
  if (!*row) return fail("Query returned no rows");
  // The result is built before the guard resets the statement, so `read` must return values of its
  // own and no view into the row.
  return read(statement);
}

Result<std::int64_t> first_integer(Statement& statement) { return statement.integer(0); }

Result<std::int64_t> integer_with(Statement& statement, SqlParameter parameter) {
  const std::array<SqlParameter, 1> parameters = {std::move(parameter)};
  return query_first_row(statement, parameters, first_integer);
}

// 'SELECT COUNT(*) FROM "{}"' with the name quoted as an identifier.
std::string count_rows_sql(std::string_view table) {
  std::string quoted;
  for (const char c : table) {
    quoted += c;
    // A quote inside a quoted identifier is written twice: a"b becomes "a""b", which keeps the
    // name from ending early.
    if (c == '"') quoted += '"';
  }
  return fill_in("SELECT COUNT(*) FROM \"{}\"", quoted);
}

}  // namespace

Result<void> bind_parameters(Statement& statement, std::span<const SqlParameter> parameters) {
  // Checked before anything is bound, since SQLite reads an unbound parameter as NULL and would
  // run the query with too few values without complaint.
  const int needed = statement.parameter_count();
  if (static_cast<std::size_t>(needed) != parameters.size()) {
    return fail(fill_in("Wrong number of parameters passed to query. Got {}, needed {}",
                        parameters.size(), needed));
  }
  // SQLite numbers parameters from 1, though it numbers result columns from 0.
  int position = 1;
  for (const SqlParameter& parameter : parameters) {
    // The visit picks the bind overload by the type the variant holds.
    auto bound = std::visit([&](const auto& value) { return statement.bind(position, value); },
                            parameter);
    if (!bound) return bound;
    ++position;
  }
  return {};
}

Result<void> execute_with_parameters(Statement& statement, std::span<const SqlParameter> parameters) {
  ResetOnExit reset(statement);
  if (auto bound = bind_parameters(statement, parameters); !bound) return bound;
  // One step runs a statement that returns no rows to its end; whether a row came back is not
  // looked at.
  auto stepped = statement.step();
  if (!stepped) return std::move(stepped).error();
  return {};
}

Result<std::string> query_row_text(Statement& statement) {
  return query_first_row(statement, {}, [](Statement& s) { return s.text(0); });
}

Result<std::string> query_row_schema_version(Statement& statement) {
  return query_first_row(statement, {}, [](Statement& s) -> Result<std::string> {
    // Columns 0, 1 and 2 become major, minor and patch, so a row of 3, 0, 2 gives "3.0.2"; the
    // first that cannot be read ends the query with its error.
    std::array<std::int64_t, 3> parts{};
    for (int column = 0; column < 3; ++column) {
      auto part = s.integer(column);
      if (!part) return std::move(part).error();
      parts[static_cast<std::size_t>(column)] = *part;
    }
    return fill_in("{}.{}.{}", parts[0], parts[1], parts[2]);
  });
}

Result<TrackLocation> query_row_track_location(Statement& statement,
                                               std::span<const SqlParameter> parameters) {
  return query_first_row(statement, parameters, [](Statement& s) -> Result<TrackLocation> {
    TrackLocation location;
    // The query must select its columns in this order, with availability as the fourth.
    for (auto [column, field] : {std::pair{0, &location.path},
                                 std::pair{1, &location.streaming_source},
                                 std::pair{2, &location.uri}}) {
      auto text = s.text(column);
      if (!text) return std::move(text).error();
      *field = std::move(*text);
    }
    auto available = s.integer(3);
    if (!available) return std::move(available).error();
    location.is_available = *available;
    return location;
  });
}

Result<RootPlaylistFlags> query_row_root_playlist_flags(Statement& statement, std::int64_t id) {
  const std::array<SqlParameter, 1> parameters = {id};
  return query_first_row(statement, parameters, [](Statement& s) -> Result<RootPlaylistFlags> {
    RootPlaylistFlags flags;
    // Stops at the first column that fails, so flags filled only in part never reach the caller.
    for (auto [column, field] : {std::pair{0, &flags.is_persisted},
                                 std::pair{1, &flags.is_explicitly_exported},
                                 std::pair{2, &flags.next_list_id}}) {
      auto value = s.integer(column);
      if (!value) return std::move(value).error();
      *field = *value;
    }
    return flags;
  });
}

Result<std::int64_t> query_row_integer(Statement& statement) {
  return query_first_row(statement, {}, first_integer);
}

Result<std::int64_t> query_row_integer_by_text(Statement& statement, std::string_view text) {
  return integer_with(statement, std::string(text));
}

Result<std::int64_t> query_row_table_exists(Statement& statement, std::string_view table) {
  return integer_with(statement, std::string(table));
}

Result<std::int64_t> query_row_integer_by_id(Statement& statement, std::int64_t id) {
  return integer_with(statement, id);
}

Result<std::int64_t> query_integer(const Connection& connection, std::string_view sql) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return std::move(statement).error();
  return query_row_integer(*statement);
}

Result<std::string> query_text(const Connection& connection, std::string_view sql) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return std::move(statement).error();
  return query_row_text(*statement);
}

std::optional<std::int64_t> query_pragma_int(const Connection& connection, std::string_view sql) {
  auto value = query_integer(connection, sql);
  if (!value) return std::nullopt;
  return *value;
}

// A failed query counts as 0, so a caller that must tell an error from an empty result needs
// query_integer.
std::int64_t query_count(const Connection& connection, std::string_view sql) {
  auto value = query_integer(connection, sql);
  return value ? *value : 0;
}

Result<std::optional<std::int64_t>> table_row_count(const Connection& connection,
                                                    std::string_view table) {
  auto lookup = Statement::prepare(connection, kTableExistsSql);
  if (!lookup) return std::move(lookup).error();
  auto found = query_row_table_exists(*lookup, table);
  if (!found) return std::move(found).error();
  // Looked up first so that a missing table gives none, where counting its rows would fail; an
  // existing empty table gives 0.
  if (*found < 1) return std::optional<std::int64_t>();
  // A table name cannot be a bound parameter, so it goes into the SQL text quoted.
  auto count = query_integer(connection, count_rows_sql(table));
  if (!count) return std::move(count).error();
  return std::optional<std::int64_t>(*count);
}

std::optional<std::int64_t> count_if_table_exists(const Connection& connection,
                                                  std::string_view table) {
  auto count = table_row_count(connection, table);
  // An error and a missing table both come out as none.
  return count ? *count : std::nullopt;
}

}  // namespace vaskel::library

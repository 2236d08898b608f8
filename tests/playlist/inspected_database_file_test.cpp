// The m.db file identified before the inspection, and the proofs that the
// editing connection holds that very file inside its transaction and that
// the file is unchanged since.
#include "playlist/inspected_database_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "playlist/editing_connection.hpp"
#include "playlist/protected_transaction.hpp"
#include "support/engine_library.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

const std::string kReplaced(kReplacedDatabaseMessage);

TEST(InspectedDatabaseFile, OpensOnlyTheFileIdentifiedBeforeTheInspection) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  const fs::path database = library.main_database();
  const fs::path copy = library.database_file("copy.db");
  fs::copy_file(database, copy);

  EXPECT_FALSE(library::identify_file(library.database_file("missing.db")).has_value());
  EXPECT_FALSE(library::identify_file(library.database_folder()).has_value());  // no regular file
  ASSERT_TRUE(library::identify_file(database).has_value());
  EXPECT_NE(library::identify_file(database), library::identify_file(copy));

  EXPECT_TRUE(InspectedDatabaseFile::identify(database, library::identify_file(database)).ok());
  const struct {
    const char* name;
    std::optional<FileIdentity> identified;
    std::string message;
  } refusals[] = {
      {"nothing identified before", std::nullopt, kReplaced},
      {"another file identified before", library::identify_file(copy), kReplaced},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto opened = InspectedDatabaseFile::identify(database, r.identified);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, r.message);
  }

  // Gone, or a FIFO put in its place: answered at once, without opening it.
  const auto inspected = library::identify_file(database);
  fs::remove(database);
  const auto gone = InspectedDatabaseFile::identify(database, inspected);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "Cannot open m.db for editing: No such file or directory (os error 2)");
  ASSERT_EQ(mkfifo(database.c_str(), 0600), 0);
  const auto fifo = InspectedDatabaseFile::identify(database, inspected);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().message, kReplaced);
}

// The connection is shown to hold the file by SQLite's own file object for
// it, in either journal mode; a byte-for-byte copy is another file.
// The file is called unchanged since the inspection only where its header
// proves it: a rollback-journal file whose header (its change counter
// with it) is the one read before the inspection. A commit in between, a
// WAL file (whose commits leave the header alone) and a header not read
// before never are.
TEST(InspectedDatabaseFile, IsCalledUnchangedOnlyWhereItsHeaderProvesIt) {
  const struct {
    const char* name;
    bool wal;
    bool header_before;
    const char* commit_between;  // after the header is read, before the file is identified
    const char* commit_after;    // after the file is identified
    bool unchanged;
  } cases[] = {
      {"nothing changed", false, true, nullptr, nullptr, true},
      {"a commit before the file was identified", false, true, "INSERT INTO Playlist (title) VALUES ('x')", nullptr,
       false},
      {"a commit after the file was identified", false, true, nullptr, "INSERT INTO Playlist (title) VALUES ('x')",
       false},
      {"no header read before", false, false, nullptr, nullptr, false},
      {"a WAL file", true, true, nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLibrary library(EngineSchema::Minimal);
    if (c.wal) library.use_wal();
    library.close();
    const fs::path database = library.main_database();
    const auto before = look_at_file(database);
    ASSERT_TRUE(before.has_value());
    if (c.commit_between) library.db().exec(c.commit_between);
    library.close();
    auto inspected = InspectedDatabaseFile::identify(database, before->identity,
                                                     c.header_before ? before->header : std::nullopt);
    ASSERT_TRUE(inspected.ok()) << inspected.error().message;
    if (c.commit_after) library.db().exec(c.commit_after);
    library.close();
    auto holder = open_database_for_editing(library::OpenedAs(database));
    ASSERT_TRUE(holder.ok()) << holder.error().message;
    EXPECT_EQ(inspected->unchanged_since_inspection(*holder), c.unchanged);
  }
}

TEST(InspectedDatabaseFile, ConfirmsOnlyAConnectionHoldingThatFileInItsTransaction) {
  for (const char* mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    EngineLibrary library(EngineSchema::Minimal);
    library.db().exec(std::string("PRAGMA journal_mode = ") + mode);
    library.close();
    const fs::path database = library.main_database();
    const fs::path copy = library.database_file("copy.db");
    fs::copy_file(database, copy);
    const auto inspected = InspectedDatabaseFile::identify(database, library::identify_file(database));
    ASSERT_TRUE(inspected.ok()) << inspected.error().message;

    for (const bool same_file : {true, false}) {
      SCOPED_TRACE(same_file ? "the inspected file" : "a copy of it");
      auto editing = open_database_for_editing(library::OpenedAs(same_file ? database : copy));
      ASSERT_TRUE(editing.ok()) << editing.error().message;
      auto transaction = ProtectedTransaction::begin_immediate(*editing);
      ASSERT_TRUE(transaction.ok()) << transaction.error().message;
      const auto confirmed = inspected->confirm_held_by(*editing);
      if (same_file) {
        EXPECT_TRUE(confirmed.ok()) << confirmed.error().message;
      } else {
        ASSERT_FALSE(confirmed.ok());
        EXPECT_EQ(confirmed.error().message, kReplaced);
      }
    }
  }
}

}  // namespace
}  // namespace vaskel::playlist

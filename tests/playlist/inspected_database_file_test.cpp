// The m.db file held from the inspection on, and the proof that the
// editing connection holds that very file inside its transaction.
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

  EXPECT_FALSE(identify_file(library.database_file("missing.db")).has_value());
  EXPECT_FALSE(identify_file(library.database_folder()).has_value());  // no regular file
  ASSERT_TRUE(identify_file(database).has_value());
  EXPECT_NE(identify_file(database), identify_file(copy));

  EXPECT_TRUE(InspectedDatabaseFile::open(database, identify_file(database)).ok());
  const struct {
    const char* name;
    std::optional<FileIdentity> identified;
    std::string message;
  } refusals[] = {
      {"nothing identified before", std::nullopt, kReplaced},
      {"another file identified before", identify_file(copy), kReplaced},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto opened = InspectedDatabaseFile::open(database, r.identified);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, r.message);
  }

  // Gone, or a FIFO put in its place: answered at once.
  const auto inspected = identify_file(database);
  fs::remove(database);
  const auto gone = InspectedDatabaseFile::open(database, inspected);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "Cannot open m.db for editing: No such file or directory (os error 2)");
  ASSERT_EQ(mkfifo(database.c_str(), 0600), 0);
  const auto fifo = InspectedDatabaseFile::open(database, inspected);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().message, kReplaced);
}

// The connection is shown to hold the file by the lock its transaction
// holds on it, in either journal mode; a byte-for-byte copy is another file.
TEST(InspectedDatabaseFile, ConfirmsOnlyAConnectionHoldingThatFileInItsTransaction) {
  for (const char* mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    EngineLibrary library(EngineSchema::Minimal);
    library.db().exec(std::string("PRAGMA journal_mode = ") + mode);
    library.close();
    const fs::path database = library.main_database();
    const fs::path copy = library.database_file("copy.db");
    fs::copy_file(database, copy);
    const auto inspected = InspectedDatabaseFile::open(database, identify_file(database));
    ASSERT_TRUE(inspected.ok()) << inspected.error().message;

    for (const bool same_file : {true, false}) {
      SCOPED_TRACE(same_file ? "the inspected file" : "a copy of it");
      auto editing = open_database_for_editing(same_file ? database : copy);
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

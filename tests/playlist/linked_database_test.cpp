// Links on the way to m.db: the inspection's verdict and the write's
// outcome agree. A Database2 that is a link is written through; an m.db
// that is one, whether into its own folder or out of it, is read-only with
// one warning of its own, which the writer refuses with, changing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "library/media_inspection.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
#include "support/folder_files.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::WriterBench;

std::string linked_warning(const std::string& target) {
  return "m.db is a symbolic link to “" + target +
         "”: only an m.db that lies in the folder Database2 itself is edited. Editing is disabled; the library "
         "remains available for read-only browsing.";
}

TEST(LinkedDatabase, TheVerdictAndTheWriteAgree) {
  const struct {
    const char* name;
    // Lays the links out; returns the file the library's m.db is, in the end.
    std::function<fs::path(const testing::EngineLibrary&)> arrange;
    std::function<std::string(const testing::EngineLibrary&)> warning;  // none: editable
  } cases[] = {
      {"no link", [](const testing::EngineLibrary& l) { return l.main_database(); }, nullptr},
      {"Database2 a link",
       [](const testing::EngineLibrary& l) {
         const fs::path moved = l.root() / "Elsewhere" / "Database2";
         fs::create_directories(moved.parent_path());
         fs::rename(l.database_folder(), moved);
         fs::create_directory_symlink(moved, l.database_folder());
         return moved / "m.db";
       },
       nullptr},
      {"m.db a link into Database2",
       [](const testing::EngineLibrary& l) {
         const fs::path real = l.database_folder() / "library.sqlite";
         fs::rename(l.main_database(), real);
         fs::create_symlink("library.sqlite", l.main_database());
         return real;
       },
       [](const testing::EngineLibrary&) { return linked_warning("library.sqlite"); }},
      {"m.db a link out of Database2",
       [](const testing::EngineLibrary& l) {
         const fs::path real = l.root() / "Elsewhere" / "m.db";
         fs::create_directories(real.parent_path());
         fs::rename(l.main_database(), real);
         fs::create_symlink(real, l.main_database());
         return real;
       },
       [](const testing::EngineLibrary& l) { return linked_warning((l.root() / "Elsewhere" / "m.db").string()); }},
  };
  for (const auto& c : cases) {
    for (const bool wal : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wal ? ", WAL" : ", rollback journal"));
      WriterBench bench;
      if (wal) bench.library().use_wal();
      bench.library().close();
      const fs::path file = c.arrange(bench.library());
      const std::string before = testing::read_file_bytes(file);

      const auto inspection = library::inspect_engine_media(bench.library().root());
      ASSERT_TRUE(inspection.ok()) << inspection.error().message;
      const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
      if (!c.warning) {
        EXPECT_TRUE(inspection->editable);
        EXPECT_EQ(inspection->warnings, std::vector<std::string>{});
        ASSERT_TRUE(created.ok()) << created.error().message;
        EXPECT_NE(testing::read_file_bytes(file), before);
        continue;
      }
      const std::string warning = c.warning(bench.library());
      EXPECT_FALSE(inspection->editable);
      EXPECT_EQ(inspection->warnings, std::vector<std::string>{warning});
      ASSERT_FALSE(created.ok());
      EXPECT_EQ(created.error().message, warning);
      EXPECT_EQ(testing::read_file_bytes(file), before);
    }
  }
}

// Every Engine schema: the link's warning comes beside the schema's own.
TEST(LinkedDatabase, EveryReaderNamesTheLink) {
  for (const testing::EngineSchema schema :
       {testing::EngineSchema::V2_21_2, testing::EngineSchema::V3_0_1, testing::EngineSchema::V3_0_2}) {
    SCOPED_TRACE(std::string(testing::schema_version_text(schema)));
    testing::EngineLibrary library(schema);
    library.close();
    fs::rename(library.main_database(), library.database_folder() / "library.sqlite");
    fs::create_symlink("library.sqlite", library.main_database());
    const auto inspection = library::inspect_engine_media(library.root());
    ASSERT_TRUE(inspection.ok()) << inspection.error().message;
    EXPECT_FALSE(inspection->editable);
    ASSERT_FALSE(inspection->warnings.empty());
    EXPECT_EQ(inspection->warnings.front(), linked_warning("library.sqlite"));
    // Read through the link as ever.
    EXPECT_EQ(inspection->integrity, "ok");
    EXPECT_TRUE(inspection->track_count.has_value());
  }
}

}  // namespace
}  // namespace vaskel::playlist

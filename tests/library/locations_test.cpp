/*
 * Checks how a path the user chose leads to an Engine DJ library and its files: the library
 * folder, the .db files in Database2, the main database among them, and the transaction files
 * SQLite keeps beside them. The tests on files build small trees in temporary folders, and they
 * need a file system that is case-sensitive and allows links, FIFOs and sockets. A missing folder
 * gives an empty list or no library; locate_library_database alone turns that into a message for
 * the user.
 */
#include "library/locations.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/fifo_readers.hpp"
#include "support/folder_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::make_tree;
using testing::TempDir;

std::vector<std::string> names_of(const std::vector<fs::path>& paths) {
  std::vector<std::string> names;
  for (const fs::path& path : paths) names.push_back(path.filename().string());
  return names;
}

TEST(LibraryLocator, ResolvesTheLibraryFolderFromAnyChosenPath) {
  struct Case {
    std::string name;
    std::vector<std::string> tree;
    std::string chosen;                    // below the temporary folder
    std::optional<std::string> library;    // below the temporary folder
  };
  // The choice may be the drive root, the library folder or Database2 itself. Both folder names
  // match in any case when chosen directly, and one .db file, or a link to one, is enough; it need
  // not be m.db.
  const Case cases[] = {
      {"drive root", {"E/Engine Library/Database2/m.db"}, "E", "E/Engine Library"},
      {"any database file counts", {"E/Engine Library/Database2/Other.DB"}, "E", "E/Engine Library"},
      {"library folder chosen in capitals", {"x/ENGINE LIBRARY/Database2/m.db"},
       "x/ENGINE LIBRARY", "x/ENGINE LIBRARY"},
      {"library folder chosen with a trailing slash", {"x/Engine Library/Database2/m.db"},
       "x/Engine Library/", "x/Engine Library/"},
      {"a longer name is no library folder", {"x/Engine Library (copy)/Database2/m.db"},
       "x/Engine Library (copy)", std::nullopt},
      {"unless it holds one itself", {"x/Engine Library (copy)/Engine Library/Database2/m.db"},
       "x/Engine Library (copy)", "x/Engine Library (copy)/Engine Library"},
      {"database folder chosen", {"E/Engine Library/Database2/m.db"}, "E/Engine Library/Database2",
       "E/Engine Library"},
      {"database folder in any case, trailing slash", {"E/engine library/DATABASE2/m.db"},
       "E/engine library/DATABASE2/", "E/engine library"},
      {"database folder whose parent is no library", {"E/Library/Database2/m.db"},
       "E/Library/Database2", std::nullopt},
      {"library folder without databases", {"E/Engine Library/Database2/notes.txt"},
       "E/Engine Library", std::nullopt},
      {"only a folder named m.db", {"E/Engine Library/Database2/m.db/"}, "E", std::nullopt},
      {"only a companion file", {"E/Engine Library/Database2/m.db-wal=32"}, "E", std::nullopt},
      {"only a dangling link", {"E/Engine Library/Database2/m.db -> gone.db"}, "E", std::nullopt},
      {"a link to a file counts", {"E/real.db", "E/Engine Library/Database2/m.db -> ../../real.db"},
       "E", "E/Engine Library"},
      {"letters outside ASCII compare exactly", {"E/Engine Librar\xC3\xBD/Database2/m.db"},
       "E/Engine Librar\xC3\xBD", std::nullopt},
      {"nothing there", {}, "missing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    make_tree(temp.path(), c.tree);
    const auto library = resolve_library_root(temp.path() / c.chosen);
    ASSERT_EQ(library.has_value(), c.library.has_value());
    if (library) {
      // Compared as native text because path equality treats repeated separators as one. A library
      // folder chosen with a trailing slash keeps it, while a chosen database folder yields its
      // parent without one.
      EXPECT_EQ(library->native(), (temp.path() / *c.library).native());
    }
  }
}

TEST(LibraryLocator, DatabaseFilesHaveTheExtensionDbInAnyCase) {
  TempDir temp;
  make_tree(temp.path(), {"x.db", "X.DB", "y.Db", "z.dB", "..db", "mm.db", "x.dbx", "x.db3", ".db",
                          "m.db.bak", "m.db-wal", "folder.db/", "to-folder.db -> folder.db",
                          "to-file.db -> x.db", "dangling.db -> nowhere", "noext"});
  const auto names = names_of(list_db_files(temp.path()));
  // The bare .db is left out because a name that only starts with a dot has no extension, while
  // ..db has one. Folders, links to folders and dangling links drop out too. X.DB and x.db are
  // equal without case, and the capital comes first, as in byte order.
  EXPECT_EQ(names, (std::vector<std::string>{"..db", "mm.db", "to-file.db", "X.DB", "x.db", "y.Db",
                                             "z.dB"}));
}

TEST(LibraryLocator, ListsDatabaseFilesByNameWithoutRegardToCase) {
  TempDir temp;
  make_tree(temp.path(), {"b.db", "A.db", "c.DB"});
  EXPECT_EQ(names_of(list_db_files(temp.path())), (std::vector<std::string>{"A.db", "b.db", "c.DB"}));
  EXPECT_TRUE(list_db_files(temp.path() / "missing").empty());
  EXPECT_TRUE(compare_names_case_insensitive("/x/A.db", "/y/b.db"));
  // Only the file names are compared: by whole path, /x/b.db would come before /y/A.db.
  EXPECT_FALSE(compare_names_case_insensitive("/x/b.db", "/y/A.db"));
  EXPECT_FALSE(compare_names_case_insensitive("/x/a.db", "/y/A.DB"));
  EXPECT_TRUE(compare_names_case_insensitive("/x/a.db", "/y/a.dbb"));  // a proper prefix first
}

TEST(LibraryLocator, FindsTheMainDatabaseInAnyCaseAndBreaksTiesByBytes) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::optional<std::string> main;
  };
  // Capitals sort before small letters in bytes, so the order is M.DB, M.db, m.db, and the choice
  // does not hang on the order in which the folder is read.
  const Case cases[] = {
      {"lower case", {"hm.db", "m.db"}, "m.db"},
      {"capitals", {"M.DB", "hm.db"}, "M.DB"},
      {"both spellings: byte order picks M.DB", {"m.db", "M.DB", "M.db"}, "M.DB"},
      {"neither m.db.bak nor mm.db", {"m.db.bak", "mm.db", "xm.db"}, std::nullopt},
      {"a folder named m.db", {"m.db/", "hm.db"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    make_tree(temp.path(), c.files);
    const auto main = find_main_db(temp.path());
    ASSERT_EQ(main.has_value(), c.main.has_value());
    if (main) {
      EXPECT_EQ(*main, temp.path() / *c.main);
    }
  }
}

TEST(LibraryLocator, LocatesTheMainDatabaseOrSaysWhyNot) {
  TempDir temp;
  // hm.db makes the second tree a library, so it fails only for want of m.db, while the bare
  // folder fails as no library at all. The two refusals stay distinct.
  make_tree(temp.path(), {"ok/Engine Library/Database2/M.DB", "no-main/Engine Library/Database2/hm.db",
                          "empty/"});
  const auto found = locate_library_database(temp.path() / "ok");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, temp.path() / "ok/Engine Library/Database2/M.DB");
  const auto no_main = locate_library_database(temp.path() / "no-main");
  ASSERT_FALSE(no_main.ok());
  EXPECT_EQ(no_main.error().message, "The selected Engine DJ library has no m.db.");
  const auto none = locate_library_database(temp.path() / "empty");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "The selected drive no longer contains an Engine DJ library.");
}

TEST(LibraryLocator, SortsCompanionFilesIntoActiveAndDormant) {
  TempDir temp;
  const fs::path folder = temp.path() / "Database2";
  // The two =0 entries come out dormant, those with 32, 512 and 1 active. A link is judged by its
  // target, so link.db-wal is active and the dangling gone.db-wal is in neither list.
  make_tree(folder, {"M.DB-WAL=32", "m.db-shm=0", "hm.db-journal=512", "m.db-journal.old=5",
                     ".db-wal=1", "x.DB-Shm=0", "folder.db-wal/", "link.db-wal -> M.DB-WAL",
                     "gone.db-wal -> nowhere", "m.db=4096"});
  const CompanionFiles files = collect_companion_files(folder);
  const std::string base = folder.string() + "/";
  // A folder where SQLite keeps a transaction file is no leftover either.
  EXPECT_EQ(files.active, (std::vector<std::string>{base + ".db-wal", base + "M.DB-WAL", base + "folder.db-wal",
                                                    base + "hm.db-journal", base + "link.db-wal"}));
  EXPECT_EQ(files.dormant, (std::vector<std::string>{base + "m.db-shm", base + "x.DB-Shm"}));
  EXPECT_EQ(collect_companion_files(temp.path() / "missing"), CompanionFiles{});
}

// A FIFO, socket or device named like a transaction file: active, from its
// metadata alone. Opening the FIFO to look would wait for a writer.
TEST(LibraryLocator, CountsSpecialFilesWithCompanionNamesAsActiveWithoutOpeningThem) {
  TempDir temp;
  const fs::path folder = temp.path() / "Database2";
  make_tree(folder, {"m.db=4096", "m.db-shm -> /dev/null"});
  testing::make_fifo(folder / "m.db-journal");
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder / "hm.db-wal").string();
  // sun_path has a fixed size that a long temporary path could exceed. The strict comparison
  // leaves a byte for the closing null, which the zeroed address supplies, since copy() writes
  // none.
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding is what creates the socket file in the folder.
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

  CompanionFiles files;
  // The collecting runs inside the callback, so that a reader opening the FIFO meanwhile would be
  // counted.
  EXPECT_EQ(testing::count_fifo_readers(folder / "m.db-journal", [&] { files = collect_companion_files(folder); }), 0);
  ::close(socket);
  const std::string base = folder.string() + "/";
  // The link to /dev/null is active, though an empty regular file of that name is dormant: what is
  // no regular file is not judged by its size.
  EXPECT_EQ(files.active,
            (std::vector<std::string>{base + "hm.db-wal", base + "m.db-journal", base + "m.db-shm"}));
  EXPECT_TRUE(files.dormant.empty());
}

TEST(LibraryLocator, RecognisesCompanionNamesByTheirEnding) {
  struct Case {
    std::string name;
    bool companion;
  };
  // The dot belongs to the ending and the name before it may be empty, so .db-wal matches and
  // db-wal does not.
  const Case cases[] = {{".db-wal", true},      {".db-shm", true},      {".db-journal", true},
                        {"M.DB-WAL", true},     {"x.DB-Journal", true}, {"db-wal", false},
                        {"m.db-journal.old", false}, {"m.db", false},   {"m.db-wa", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_companion_name(c.name), c.companion);
  }
}

}  // namespace
}  // namespace vaskel::library

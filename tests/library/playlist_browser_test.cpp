// The playlist sidebar as the page loads it: through the command table,
// answered as JSON, on libraries made by the test in the real 3.0.2 schema
// (with Engine DJ's triggers linking the chains) and in the minimal subset.
#include "library/playlist_browser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/fill.hpp"
#include "common/json.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"
#include "support/test_host.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::RecordedAnswer;
using testing::TestHost;

constexpr EngineSchema kBothSchemas[] = {EngineSchema::V3_0_2, EngineSchema::Minimal};

// The expected answer, written with nlohmann's own writer from literals.
OrderedJson node(std::int64_t id, std::string title, std::int64_t parent, std::int64_t entries,
                 OrderedJson children = OrderedJson::array()) {
  return OrderedJson{{"id", id},
                     {"title", std::move(title)},
                     {"parentListId", parent},
                     {"entryCount", entries},
                     {"children", std::move(children)}};
}

std::string tree(OrderedJson roots, std::uint64_t playlist_count) {
  return OrderedJson{{"roots", std::move(roots)}, {"playlistCount", playlist_count}}.dump();
}

RecordedAnswer browse(const fs::path& root) {
  TestHost host;
  return host.invoke("load_playlist_browser", {{"root", root.string()}});
}

std::string rejection(std::string_view message) { return OrderedJson(message).dump(); }

std::string_view schema_name(EngineSchema schema) {
  return schema == EngineSchema::Minimal ? "minimal subset" : "real 3.0.2 schema";
}

// Runs `check` once per schema, skipping the real one without the shared
// fixtures (and saying so once the minimal runs have passed).
void for_each_schema(const std::function<void(EngineSchema)>& check) {
  for (const EngineSchema schema : kBothSchemas) {
    SCOPED_TRACE(std::string(schema_name(schema)));
    check(schema);
  }
}

// One library and the answer it must give; the builder leaves the fixture's
// connection open, the case closes it.
struct TreeCase {
  std::string name;
  std::function<std::string(EngineLibrary&)> build;
};

std::int64_t track(EngineLibrary& library, std::optional<std::int64_t> available = 1) {
  return library.add_track({.title = "T", .is_available = available});
}

const TreeCase kTreeCases[] = {
    {"an empty Playlist table", [](EngineLibrary&) { return tree(OrderedJson::array(), 0); }},

    {"nested playlists in chain order with their available entries",
     [](EngineLibrary& library) {
       const auto ready = track(library);
       const auto unavailable = track(library, 0);
       const auto unknown = track(library, std::nullopt);
       const auto gone = track(library);
       const auto a = library.add_playlist("Peak Time");
       const auto b = library.add_playlist("Untitled later");
       const auto c = library.add_playlist("Bangers", a);
       const auto d = library.add_playlist("Fillers", a);
       // Of four entries of A only the first has its track present and
       // available; the last names a track that is not in Track.
       const auto entries = library.add_entries(a, {ready, unavailable, unknown, gone});
       library.db().run("UPDATE PlaylistEntity SET trackId = 999 WHERE id = ?", {entries[3]});
       library.add_entries(c, {ready, gone});
       library.db().run("UPDATE Playlist SET title = NULL WHERE id = ?", {b});
       return tree(OrderedJson::array({node(a, "Peak Time", 0, 1,
                                            OrderedJson::array({node(c, "Bangers", a, 2),
                                                                node(d, "Fillers", a, 0)})),
                                       node(b, "Untitled", 0, 0)}),
                   4);
     }},

    {"a hidden playlist keeps its place in its parent's chain",
     [](EngineLibrary& library) {
       const auto a = library.add_playlist("A");
       library.add_playlist("B", 0, false);
       const auto c = library.add_playlist("C");
       return tree(OrderedJson::array({node(a, "A", 0, 0), node(c, "C", 0, 0)}), 2);
     }},

    {"the visible children of a hidden playlist are counted, not shown",
     [](EngineLibrary& library) {
       const auto shown = library.add_playlist("Shown");
       const auto hidden = library.add_playlist("Hidden");
       library.add_playlist("Child 1", hidden);
       library.add_playlist("Child 2", hidden);
       // Engine DJ would hide the children with their parent.
       library.db().set_triggers_enabled(false);
       library.db().run("UPDATE Playlist SET isPersisted = 0 WHERE id = ?", {hidden});
       return tree(OrderedJson::array({node(shown, "Shown", 0, 0)}), 3);
     }},

    {"a playlist hidden the way Engine DJ hides one",
     [](EngineLibrary& library) {
       const auto shown = library.add_playlist("Shown");
       const auto hidden = library.add_playlist("Hidden");
       const auto child = library.add_playlist("Child", hidden);
       library.add_playlist("Grandchild", child);
       library.db().run("UPDATE Playlist SET isPersisted = 0 WHERE id = ?", {hidden});
       // Engine DJ's trigger hides the descendants too; the subset has none.
       const std::uint64_t visible = library.schema() == EngineSchema::Minimal ? 3 : 1;
       return tree(OrderedJson::array({node(shown, "Shown", 0, 0)}), visible);
     }},

    {"isPersisted counts as set whenever it is not 0",
     [](EngineLibrary& library) {
       const auto a = library.add_playlist("A");
       library.db().run("UPDATE Playlist SET isPersisted = 2 WHERE id = ?", {a});
       return tree(OrderedJson::array({node(a, "A", 0, 0)}), 1);
     }},

    {"playlists below a parent that does not exist",
     [](EngineLibrary& library) {
       const auto root = library.add_playlist("Root");
       const auto orphan = library.add_playlist("Orphan", 999);
       library.add_playlist("Orphan's child", orphan);
       return tree(OrderedJson::array({node(root, "Root", 0, 0)}), 3);
     }},

    {"two playlists that are each other's parent",
     [](EngineLibrary& library) {
       const auto root = library.add_playlist("Root");
       const auto x = library.add_playlist("X");
       const auto y = library.add_playlist("Y", x);
       const auto below = library.add_playlist("Below Y", y);
       // Engine DJ's parent triggers would walk the cycle forever. X goes
       // first in Y's list.
       library.db().set_triggers_enabled(false);
       library.db().run("UPDATE Playlist SET parentListId = ?, nextListId = ? WHERE id = ?",
                        {y, below, x});
       // Root's link to X now leaves the top level: Root is walked alone.
       return tree(OrderedJson::array({node(root, "Root", 0, 0)}), 4);
     }},

    {"two heads in one chain put all siblings by descending id",
     [](EngineLibrary& library) {
       const auto a = library.add_playlist("A");
       const auto b = library.add_playlist("B");
       const auto c = library.add_playlist("C", a);
       const auto d = library.add_playlist("D", a);
       const auto e = library.add_playlist("E", a);
       // A's link dangles, so A and B are both heads; below A, C's link
       // dangles, so C and D (its successor until now) both start a list.
       library.db().run("UPDATE Playlist SET nextListId = 999 WHERE id = ?", {a});
       library.db().run("UPDATE Playlist SET nextListId = 998 WHERE id = ?", {c});
       return tree(OrderedJson::array({node(b, "B", 0, 0),
                                       node(a, "A", 0, 0,
                                            OrderedJson::array({node(e, "E", a, 0),
                                                                node(d, "D", a, 0),
                                                                node(c, "C", a, 0)}))}),
                   5);
     }},

    {"members the walk does not reach follow it by descending id",
     [](EngineLibrary& library) {
       const auto a = library.add_playlist("A");
       const auto b = library.add_playlist("B");
       const auto c = library.add_playlist("C");
       const auto d = library.add_playlist("D");
       // A -> B -> end, and C and D link to each other.
       library.db().run("UPDATE Playlist SET nextListId = -5 WHERE id = ?", {b});
       library.db().run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {c, d});
       library.db().run("UPDATE Playlist SET nextListId = 0 WHERE id = ?", {b});
       return tree(OrderedJson::array({node(a, "A", 0, 0), node(b, "B", 0, 0), node(d, "D", 0, 0),
                                       node(c, "C", 0, 0)}),
                   4);
     }},
};

TEST(PlaylistBrowser, AnswersTheTreeOfVisiblePlaylists) {
  for (const TreeCase& c : kTreeCases) {
    SCOPED_TRACE(c.name);
    for_each_schema([&](EngineSchema schema) {
      EngineLibrary library(schema);
      const std::string expected = c.build(library);
      library.close();
      const RecordedAnswer answer = browse(library.root());
      EXPECT_TRUE(answer.resolved);
      EXPECT_EQ(answer.json, expected);
    });
  }
}

// Only the constraint-free subset can hold two top-level tails: the real
// schema keeps (parentListId, nextListId) unique.
TEST(PlaylistBrowser, TwoTailsAtTheTopLevelGiveDescendingIds) {
  EngineLibrary library(EngineSchema::Minimal);
  const auto five = library.add_playlist("Five");
  const auto eight = library.add_playlist("Eight");
  library.db().run("UPDATE Playlist SET nextListId = 0");
  library.close();
  EXPECT_EQ(browse(library.root()).json,
            tree(OrderedJson::array({node(eight, "Eight", 0, 0), node(five, "Five", 0, 0)}), 2));
}

// A damaged library can nest playlists as deep as it has rows; the answer
// must not cost stack per level.
TEST(PlaylistBrowser, AnswersAParentChainOneHundredThousandDeep) {
  constexpr std::int64_t kDepth = 100'000;
  for_each_schema([&](EngineSchema schema) {
    EngineLibrary library(schema);
    library.db().set_triggers_enabled(false);  // Engine DJ's walk every ancestor per insert
    library.db().run(
        "WITH RECURSIVE level(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM level WHERE n < ?)\n"
        "INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId, lastEditTime,\n"
        "    isExplicitlyExported)\n"
        "SELECT n, 'Level ' || n, n - 1, 1, 0, NULL, 1 FROM level",
        {kDepth});
    library.close();

    std::string expected = "{\"roots\":[";
    for (std::int64_t n = 1; n <= kDepth; ++n) {
      expected += fill_in(
          "{\"id\":{},\"title\":\"Level {}\",\"parentListId\":{},\"entryCount\":0,\"children\":[", n,
          n, n - 1);
    }
    for (std::int64_t n = 1; n <= kDepth; ++n) expected += "]}";
    expected += fill_in("],\"playlistCount\":{}}", kDepth);

    const RecordedAnswer answer = browse(library.root());
    EXPECT_TRUE(answer.resolved);
    EXPECT_TRUE(answer.json == expected) << answer.json.substr(0, 200);
  });
}

// Damage that makes a row unreadable fails the whole command.
TEST(PlaylistBrowser, FailsOnARowItCannotRead) {
  struct Case {
    std::string name;
    bool minimal_only;  // damage that the real schema's affinities or columns rule out
    std::string damage;  // SQL run on the library's first playlist
    std::string message;
  };
  const std::string title_column = "COALESCE(p.title, 'Untitled')";
  const Case cases[] = {
      {"isPersisted NULL", false,
       "UPDATE Playlist SET isPersisted = NULL",
       "Cannot read playlist structure: Invalid column type Null at index: 3, name: isPersisted"},
      {"parentListId as text", false,
       "UPDATE Playlist SET parentListId = 'top'",
       "Cannot read playlist structure: Invalid column type Text at index: 2, name: parentListId"},
      {"nextListId as a real number", false,
       "UPDATE Playlist SET nextListId = 1.5",
       "Cannot read playlist structure: Invalid column type Real at index: 4, name: nextListId"},
      {"a title stored as a blob", false,
       "UPDATE Playlist SET title = X'41'",
       "Cannot read playlist structure: Invalid column type Blob at index: 1, name: " +
           title_column},
      {"a title that is not UTF-8", false,
       "UPDATE Playlist SET title = CAST(X'FF41' AS TEXT)",
       "Cannot read playlist structure: Invalid UTF-8 text at index: 1, name: " + title_column},
      // The real schema's TEXT affinity stores a number as its text, and
      // its views need the column.
      {"a title stored as a number", true, "UPDATE Playlist SET title = 42",
       "Cannot read playlist structure: Invalid column type Integer at index: 1, name: " +
           title_column},
      {"no Track table", false, "DROP TABLE Track",
       "Cannot read playlist structure: no such table: Track"},
      {"no isPersisted column", true,
       "ALTER TABLE Playlist DROP COLUMN isPersisted",
       "Cannot read playlist structure: no such column: p.isPersisted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for_each_schema([&](EngineSchema schema) {
      if (c.minimal_only && schema != EngineSchema::Minimal) return;
      EngineLibrary library(schema);
      library.add_playlist("A");
      library.db().set_triggers_enabled(false);
      library.db().exec(c.damage);
      library.close();
      const RecordedAnswer answer = browse(library.root());
      EXPECT_FALSE(answer.resolved);
      EXPECT_EQ(answer.json, rejection(c.message));
    });
  }
}

TEST(PlaylistBrowser, FailsWhereTheLibraryOrItsDatabaseIsMissing) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  EXPECT_EQ(browse(library.root() / "elsewhere").json,
            rejection("The selected drive no longer contains an Engine DJ library."));

  // A library whose only database is another one.
  fs::rename(library.main_database(), library.database_file("hm.db"));
  EXPECT_EQ(browse(library.root()).json, rejection("The selected Engine DJ library has no m.db."));
}

TEST(PlaylistBrowser, PassesOnTheReadOnlyOpenersMessage) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  // The database's path is not text, which the opener refuses.
  const fs::path root = library.root().parent_path() / "dr\xFFive";
  fs::rename(library.root(), root);
  const std::string shown = (library.root().parent_path() / "dr\xEF\xBF\xBDive").string();
  EXPECT_EQ(browse(root).json,
            rejection("Cannot open m.db in read-only mode: Invalid path: " + shown +
                      "/Engine Library/Database2/m.db"));
}

TEST(PlaylistBrowser, FailsWhileAnotherProgramHoldsTheDatabase) {
  EngineLibrary library(EngineSchema::Minimal);
  library.add_playlist("A");
  library.db().exec("BEGIN EXCLUSIVE; UPDATE Playlist SET title = 'B'");
  const auto tree = load_playlist_browser(library.root(), std::chrono::milliseconds(50));
  ASSERT_FALSE(tree);
  EXPECT_EQ(tree.error().message, "Cannot read playlist structure: database is locked");
  library.db().exec("ROLLBACK");
}

}  // namespace
}  // namespace vaskel::library

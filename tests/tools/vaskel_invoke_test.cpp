// The command-line tool, run as a process exactly as scripts and tests use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/product.hpp"
#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/preview_library.hpp"
#include "support/recording_program.hpp"
#include "support/fixture_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

using vaskel::testing::EngineLibrary;
using vaskel::testing::EngineSchema;
using vaskel::testing::RecordingProgram;
using vaskel::testing::TempDir;

// An exit code of -1 means that the pipe could not be opened or that the shell did not end by a
// normal exit.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;  // channel messages and events, one JSON line each
};

// Quotes `text` as one word for the shell.
std::string quoted(const std::string& text) {
  std::string word = "'";
  // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
  // added and the word opened again: it's becomes 'it'\''s'.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Runs vaskel-invoke with `arguments` (already quoted for the shell), after
// the environment assignments `environment` (quoted too).
ToolRun invoke(const std::string& arguments, const std::string& environment = "") {
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  // popen gives one pipe, which carries stdout; stderr goes to a file in this folder, so the two
  // streams stay apart. The folder has to last until the file has been read.
  const TempDir err_dir;
  const std::filesystem::path err_file = err_dir.path() / "stderr";
  // Assignments in front of a command hold for that command alone. The tool is named by a path
  // with a slash, so the shell finds it even when a test replaces PATH.
  const std::string command = environment + " " + std::string(build ? build : ".") +
                              "/vaskel-invoke " + arguments + " 2>" + quoted(err_file.string());
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run;
  if (pipe == nullptr) return run;
  // Output is read to its end before the process is waited for; a tool still writing to a full
  // pipe would otherwise never finish.
  std::array<char, 4096> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  // pclose waits for the command to end, so the stderr file is complete when it is read below.
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_file, std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

// Exit code 1 stands for a command that was refused, with the rejection on stdout as a JSON string
// and a line break; usage errors give 2.
TEST(VaskelInvoke, AnswersUnknownCommandsAsNotFound) {
  const ToolRun run = invoke("no_such_command");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "\"Command no_such_command not found\"\n");
}

// No command, arguments that are not JSON, and an option without its value. No command is called
// x, so a code of 2 rather than 1 shows that the command line is judged before the command is
// looked up.
TEST(VaskelInvoke, RefusesAUsageError) {
  EXPECT_EQ(invoke("").exit_code, 2);
  EXPECT_EQ(invoke("x '{not json'").exit_code, 2);
  EXPECT_EQ(invoke("x --dialog-answer").exit_code, 2);
}

// Help wherever it stands, and nothing else: a command beside it, which
// would print its answer, is not run.
TEST(VaskelInvoke, AnswersHelpWithItsUsage) {
  for (const std::string arguments : {"--help", "-h", "detect_engine_media --help"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = invoke(arguments);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.starts_with("usage: vaskel-invoke COMMAND [JSON-ARGS]")) << run.out;
    EXPECT_NE(run.out.find("--media-root DIR"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(VaskelInvoke, RefusesArgumentsNestedTooDeep) {
  for (const int depth : {128, 50'000}) {
    SCOPED_TRACE(depth);
    // The object is itself one level, so depth - 1 arrays go inside it: 128 means 127 arrays,
    // exactly at the limit. 50,000 gives about 100,000 characters, which still fits the 128 KiB
    // that Linux allows for one argument, as popen hands the whole command to the shell in one.
    const std::string args =
        R"({"text":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    const ToolRun run = invoke("no_such_command " + quoted(args));
    if (depth == 128) {
      EXPECT_EQ(run.exit_code, 1);  // read, then refused as an unknown command
      continue;
    }
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("JSON-ARGS is not JSON: The JSON nests arrays and objects more than 128 "
                           "levels deep."),
              std::string::npos)
        << run.err;
  }
}

// The tool shows no window, so a capture cannot run there; a refused link
// is still answered by the link check, and nothing is made on disk.
TEST(VaskelInvoke, RefusesTheSpotifyCaptureWithoutTheDesktopApplication) {
  TempDir dir;
  // The data folder is named but not created, so its absence at the end shows that neither run
  // wrote there.
  const std::string home = "XDG_DATA_HOME=" + quoted((dir.path() / "data").string());
  const ToolRun capture = invoke(
      "load_spotify_track_list '{\"url\":\"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M\"}'",
      home);
  EXPECT_EQ(capture.exit_code, 1);
  EXPECT_EQ(capture.out,
            "\"SPOTIFY_SCROLL_WINDOW: the Spotify capture needs the desktop application, which shows the "
            "playlist page in a window of its own\"\n");
  // This link gets the message of the link check and not the one about the window, which shows
  // that the link is checked first. The Slovak text says that only links from open.spotify.com are
  // supported.
  const ToolRun link = invoke("load_spotify_track_list '{\"url\":\"https://example.com/playlist/x\"}'", home);
  EXPECT_EQ(link.exit_code, 1);
  EXPECT_EQ(link.out, "\"Podporované sú iba odkazy z open.spotify.com.\"\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

// The folder given with --dialog-answer comes back as the choice. Without that option the dialog
// counts as cancelled, which is a resolved null and exit code 0, not an error.
TEST(VaskelInvoke, AnswersDialogsFromTheCommandLine) {
  TempDir dir;
  const ToolRun chosen =
      invoke("pick_engine_media '{\"language\":\"de\"}' --dialog-answer " + quoted(dir.path().string()));
  EXPECT_EQ(chosen.exit_code, 0);
  EXPECT_EQ(chosen.out, "\"" + dir.path().string() + "\"\n");
  const ToolRun cancelled = invoke("pick_engine_media '{\"language\":\"de\"}'");
  EXPECT_EQ(cancelled.exit_code, 0);
  EXPECT_EQ(cancelled.out, "null\n");
}

TEST(VaskelInvoke, OpensExternalPagesWithXdgOpen) {
  // The changed PATH makes the tool find the recording program under the name xdg-open, so no real
  // browser is started.
  RecordingProgram xdg_open("xdg-open");
  const ToolRun run =
      invoke("open_external_page '{\"page\":\"product\"}'", "PATH=" + quoted(xdg_open.path_with_program()));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "null\n");
  // The outer list holds the runs and the inner one the arguments of a run: one start, with the
  // website as its single argument.
  const std::vector<std::vector<std::string>> expected = {{std::string(vaskel::app::kProductWebsite)}};
  EXPECT_EQ(xdg_open.runs(1), expected);
}

TEST(VaskelInvoke, ReportsAnOpenerThatCannotBeStarted) {
  // With an empty folder as the whole PATH there is no xdg-open to find. The shell and the tool
  // are not affected, since both are started by path.
  TempDir empty;
  const ToolRun run =
      invoke("open_external_page '{\"page\":\"author\"}'", "PATH=" + quoted(empty.path().string()));
  EXPECT_EQ(run.exit_code, 1);
  // The reason after the colon is GLib's own wording, whose curly quotes are spelled here as UTF-8
  // bytes.
  EXPECT_EQ(run.out,
            "\"Cannot open the author website: Failed to execute child process "
            "\xE2\x80\x9Cxdg-open\xE2\x80\x9D (No such file or directory)\"\n");
}

TEST(VaskelInvoke, ReadsTheInstallationLanguageBelowTheXdgDataHome) {
  TempDir data;
  const auto folder = data.path() / vaskel::app::kApplicationIdentifier;
  std::filesystem::create_directory(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the tool reads it. Its content "SK" and a line break must come back as "sk", trimmed
  // and in lower case.
  std::ofstream(folder / "installer-language.txt") << "SK\n";
  const ToolRun run =
      invoke("get_installation_language", "XDG_DATA_HOME=" + quoted(data.path().string()));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "\"sk\"\n");
  // A data home that does not exist answers null instead of an error.
  const ToolRun elsewhere = invoke("get_installation_language",
                                   "XDG_DATA_HOME=" + quoted((data.path() / "other").string()));
  EXPECT_EQ(elsewhere.out, "null\n");
}

TEST(VaskelInvoke, InspectsALibraryAsThePageWould) {
  EngineLibrary library(EngineSchema::V3_0_2);
  const auto track = library.add_track({.title = "One", .path = "Music/one.mp3"});
  library.add_entries(library.add_playlist("Warm-up"), {track});
  // The fixture lets go of the database before another process opens it.
  library.close();
  const std::string args = "{\"root\": \"" + library.root().string() + "\"}";
  const ToolRun run = invoke("inspect_engine_media " + quoted(args));
  EXPECT_EQ(run.exit_code, 0);
  vaskel::testing::TestHost host;
  // The expected text comes from the same command run in this process, so the test holds the tool
  // to the dispatcher's answer without spelling it out; the line break is what the tool adds.
  EXPECT_EQ(run.out, host.invoke("inspect_engine_media", {{"root", library.root().string()}}).json + "\n");
  // Two equal answers could still both describe a library that cannot be edited, so this fact is
  // checked by itself.
  EXPECT_NE(run.out.find("\"editable\":true"), std::string::npos) << run.out;
}

TEST(VaskelInvoke, DetectsLibrariesUnderTheGivenMediaRoots) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  const std::string root = library.root().string();
  // The first root does not exist. It must drop out of the answer without failing the command, and
  // the library under the second must still be found.
  const ToolRun run = invoke("detect_engine_media --media-root " + quoted(root + "/nothing") +
                             " --media-root " + quoted(root));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "[{\"root\":\"" + root + "\",\"libraryPath\":\"" + root +
                         "/Engine Library\",\"databasePath\":\"" + root +
                         "/Engine Library/Database2/m.db\",\"mainDatabasePresent\":true}]\n");
  EXPECT_EQ(invoke("detect_engine_media --media-root").exit_code, 2);
}

// One library holding every shape the sidebar must cope with: a hidden
// playlist with a visible child, an orphan, a cycle of parents, a list with
// two heads, and a playlist whose entry chain has a gap.
struct BrowsedLibrary {
  // Held by pointer, so the library keeps its address when this struct is returned or moved.
  std::unique_ptr<EngineLibrary> library;
  std::string tree;  // the expected answer of load_playlist_browser
  // Ids to ask load_playlist_tracks for: A1, whose middle entry is left out, and the playlist with
  // isPersisted 0.
  std::int64_t with_gap = 0, hidden = 0;
  std::vector<std::int64_t> listed;  // the entries listed of with_gap, in order
};

// Builds a sound library through the fixture builder first, then adds the damage with direct
// updates, and writes down the tree that the browser command must give for it. Both schemas share
// the one expected tree.
BrowsedLibrary browsed_library(EngineSchema schema) {
  BrowsedLibrary made{std::make_unique<EngineLibrary>(schema)};
  EngineLibrary& library = *made.library;
  const auto t10 = library.add_track({.title = "Ten"});
  const auto t20 = library.add_track({.title = "Twenty", .is_available = 0});
  const auto t30 = library.add_track({.title = "Thirty"});
  const auto a = library.add_playlist("A");
  const auto b = library.add_playlist("B");
  const auto h = library.add_playlist("Hidden");
  const auto c = library.add_playlist("C");
  const auto x = library.add_playlist("X");
  const auto a1 = library.add_playlist("A1", a);
  const auto a2 = library.add_playlist("A2", a);
  const auto b1 = library.add_playlist("B1", b);
  const auto b2 = library.add_playlist("B2", b);
  const auto b3 = library.add_playlist("B3", b);
  library.add_playlist("Under hidden", h);
  const auto y = library.add_playlist("Y", x);
  // No playlist has the id 999, so this one hangs below a parent that does not exist. The tests
  // also use 999 to ask for a playlist that is gone.
  library.add_playlist("Orphan", 999);
  // Entries 30 -> 20 -> 10 of A1; 20's track is not available.
  const std::tuple<std::int64_t, std::int64_t, std::int64_t> chain[] = {
      {10, t10, 0}, {20, t20, 10}, {30, t30, 20}};
  // The ids run against the chain on purpose: following nextEntityId gives 30, 20, 10, while
  // sorting by id would give 10, 20, 30. A next id of 0 ends the chain.
  for (const auto& [id, track, next] : chain) {
    // An entry refers to its track by the origin's database uuid and track id, not by the id that
    // add_track returned.
    const auto [uuid, origin] = library.origin_of(track);
    library.db().run(
        "INSERT INTO PlaylistEntity (id, listId, trackId, databaseUuid, nextEntityId, "
        "membershipReference) VALUES (?, ?, ?, ?, ?, 0)",
        {id, a1, origin, uuid, next});
  }
  library.db().set_triggers_enabled(false);  // Engine DJ's would mend or loop on the damage
  library.db().run("UPDATE Playlist SET isPersisted = 0 WHERE id = ?", {h});
  // Y was created below X, so making Y the parent of X closes a cycle that no root leads to;
  // neither may appear in the tree, and reading it must still end.
  library.db().run("UPDATE Playlist SET parentListId = ? WHERE id = ?", {y, x});
  // B1 now points at a playlist that does not exist and nothing points at B2, so both head a
  // chain. The expected tree lists these children as B3, B2, B1.
  library.db().run("UPDATE Playlist SET nextListId = 999 WHERE id = ?", {b1});
  library.close();

  using Json = nlohmann::ordered_json;
  // The JSON type keeps keys in the order they are written here, because the result is compared
  // with the tool's output as text.
  const auto node = [](std::int64_t id, const char* title, std::int64_t parent, std::int64_t entries,
                       Json children = Json::array()) {
    return Json{{"id", id}, {"title", title}, {"parentListId", parent}, {"entryCount", entries},
                {"children", children}};
  };
  // Thirteen playlists were added and the count is 12, since Hidden alone is not counted. The tree
  // shows eight of them: the one under Hidden, X, Y and Orphan are counted but cannot be reached
  // from a root. A1 has three stored entries and an entryCount of 2, without the unavailable
  // track.
  made.tree = Json{{"roots", Json::array({node(a, "A", 0, 0,
                                               Json::array({node(a1, "A1", a, 2), node(a2, "A2", a, 0)})),
                                          node(b, "B", 0, 0,
                                               Json::array({node(b3, "B3", b, 0), node(b2, "B2", b, 0),
                                                            node(b1, "B1", b, 0)})),
                                          node(c, "C", 0, 0)})},
                   {"playlistCount", 12}}
                  .dump();
  made.with_gap = a1;
  made.hidden = h;
  made.listed = {30, 10};  // the stored order around the unavailable entry
  return made;
}

// {"root": the folder, then `more`}, quoted for the shell.
std::string root_args(const std::filesystem::path& root, const std::string& more = "") {
  // Dumping the path as JSON escapes it before the shell quoting is put around it. The text in
  // `more` brings its own leading comma: ,"playlistId":1 after the root /m gives
  // '{"root":"/m","playlistId":1}'.
  return quoted(R"({"root":)" + nlohmann::json(root.string()).dump() + more + "}");
}

TEST(VaskelInvoke, BrowsesALibraryAsThePageWould) {
  for (const EngineSchema schema : {EngineSchema::Minimal, EngineSchema::V3_0_2}) {
    SCOPED_TRACE(schema == EngineSchema::Minimal ? "minimal subset" : "real 3.0.2 schema");
    const BrowsedLibrary made = browsed_library(schema);
    const EngineLibrary& library = *made.library;

    const ToolRun tree = invoke("load_playlist_browser " + root_args(library.root()));
    EXPECT_EQ(tree.exit_code, 0);
    EXPECT_EQ(tree.out, made.tree + "\n");

    const ToolRun tracks = invoke("load_playlist_tracks " +
                                  root_args(library.root(), ",\"playlistId\":" + std::to_string(made.with_gap)));
    EXPECT_EQ(tracks.exit_code, 0);
    std::vector<std::int64_t> listed;
    for (const auto& track : nlohmann::json::parse(tracks.out)) listed.push_back(track["entityId"]);
    EXPECT_EQ(listed, made.listed);
    vaskel::testing::TestHost host;
    // The ids above prove the order; this compares the remaining fields of the tracks with the
    // in-process answer.
    EXPECT_EQ(tracks.out, host.invoke("load_playlist_tracks", {{"root", library.root().string()},
                                                               {"playlistId", made.with_gap}})
                                  .json +
                              "\n");

    // The hidden playlist still has its row, so it answers with an empty list, unlike the id 999
    // below, which has no row and is an error.
    const ToolRun hidden = invoke("load_playlist_tracks " +
                                  root_args(library.root(), ",\"playlistId\":" + std::to_string(made.hidden)));
    EXPECT_EQ(hidden.exit_code, 0);
    EXPECT_EQ(hidden.out, "[]\n");

    const ToolRun gone = invoke("load_playlist_tracks " + root_args(library.root(), ",\"playlistId\":999"));
    EXPECT_EQ(gone.exit_code, 1);
    EXPECT_EQ(gone.out, "\"The selected playlist no longer exists.\"\n");
  }
}

TEST(VaskelInvoke, ReportsABrowsedLibraryThatIsGone) {
  TempDir empty;
  // Both commands give this message. For the tracks it also shows that the missing library is
  // reported before the playlist id is looked at.
  const std::string message = "\"The selected drive no longer contains an Engine DJ library.\"\n";
  const ToolRun tree = invoke("load_playlist_browser " + root_args(empty.path()));
  EXPECT_EQ(tree.exit_code, 1);
  EXPECT_EQ(tree.out, message);
  const ToolRun tracks =
      invoke("load_playlist_tracks " + root_args(empty.path(), R"(,"playlistId":1)"));
  EXPECT_EQ(tracks.exit_code, 1);
  EXPECT_EQ(tracks.out, message);
}

// The tool answers on its main thread's stack, as the page's command
// worker does on its own: a damaged parent chain must not exhaust it.
TEST(VaskelInvoke, BrowsesAParentChainOneHundredThousandDeep) {
  EngineLibrary library(EngineSchema::V3_0_2);
  // The rows must go in exactly as given, without triggers acting on each of the 100,000 inserts.
  library.db().set_triggers_enabled(false);
  // Level n gets the parent n - 1, so level 1 has the parent 0 and is the one root, and each level
  // down to 99,999 has a single child.
  library.db().run(
      "WITH RECURSIVE level(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM level WHERE n < 100000)\n"
      "INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId, lastEditTime,\n"
      "    isExplicitlyExported)\n"
      "SELECT n, 'Level ' || n, n - 1, 1, 0, NULL, 1 FROM level");
  library.close();
  const ToolRun run = invoke("load_playlist_browser " + root_args(library.root()));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.starts_with(
      R"({"roots":[{"id":1,"title":"Level 1","parentListId":0,"entryCount":0,"children":[{"id":2,)"));
  const std::string bottom =
      R"({"id":100000,"title":"Level 100000","parentListId":99999,"entryCount":0,"children":[]})";
  EXPECT_NE(run.out.find(bottom), std::string::npos);
  // Every level closes with "]}" and the list of roots with one more "]", so this ending shows two
  // levels closing, then the roots. The count proves that no level was lost.
  EXPECT_TRUE(run.out.ends_with("]}]}],\"playlistCount\":100000}\n"));
}

// getline drops the line breaks, and one at the end of the text adds no empty line, so each
// message can be parsed as it stands. Empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The page's road through a preview: the answer on stdout, the progress
// channel's messages on stderr, every stage in order and "results" last.
TEST(VaskelInvoke, PreviewsAnImportWithItsProgressOnTheChannel) {
  const vaskel::testing::PreviewLibrary fixture = vaskel::testing::make_preview_library();
  const nlohmann::json args = {{"root", fixture.library->root().string()},
                               {"txtPath", fixture.list.string()},
                               {"preferences", {{"preferStems", false}, {"preferMostCuePoints", true}}},
                               {"lockedTracks", nlohmann::json::array()},
                               {"onProgress", {{"__vaskelChannel", "progress"}}}};
  const ToolRun run = invoke("preview_playlist_import " + quoted(args.dump()));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const auto preview = nlohmann::json::parse(run.out);
  EXPECT_EQ(preview["fileName"], "my set.txt");
  EXPECT_EQ(preview["requestedCount"], vaskel::testing::kPreviewListRows);
  // The two counts add up to the seven rows: the five not matched are the duplicate, the ambiguous
  // row, the two not found and the invalid one. The duplicate is therefore counted twice, here and
  // in duplicateCount.
  EXPECT_EQ(preview["matchedCount"], 2);
  EXPECT_EQ(preview["notMatchedCount"], 5);
  EXPECT_EQ(preview["duplicateCount"], 1);
  // This JSON type sorts its keys, so the expected text has them in alphabetical order, whatever
  // order the tool printed. The numbers add up: 4 + 1 + 2 = 7 records.
  EXPECT_EQ(preview["scanSummary"].dump(),
            R"({"eligibleTracks":4,"excludedStreaming":1,"excludedUnavailable":2,"totalRecords":7})");
  std::vector<std::pair<std::uint64_t, std::string>> rows;
  for (const auto& row : preview["results"]) rows.emplace_back(row["lineNumber"], row["status"]);
  EXPECT_EQ(rows, (std::vector<std::pair<std::uint64_t, std::string>>{{1, "matched"},
                                                                      {3, "duplicate"},
                                                                      {4, "ambiguous"},
                                                                      {5, "notFound"},
                                                                      {6, "invalid"},
                                                                      {7, "matched"},
                                                                      {8, "notFound"}}));
  EXPECT_EQ(preview["results"][5]["matchedTrack"]["path"], "../Music/porcelain-a.mp3");

  // The same call in-process answers the same.
  vaskel::testing::TestHost host;
  EXPECT_EQ(run.out, host.invoke("preview_playlist_import", args).json + "\n");

  std::vector<std::string> stages;
  const std::vector<std::string> lines = lines_of(run.err);
  for (const std::string& line : lines) {
    const auto message = nlohmann::json::parse(line);
    ASSERT_EQ(message.size(), 3u) << line;
    const std::string stage = message["stage"];
    // Repeated messages of one stage collapse into one name, but a stage that came back after
    // another would be listed again and fail the comparison below.
    if (stages.empty() || stages.back() != stage) stages.push_back(stage);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"preparing", "scanning", "indexing", "matching", "metadata",
                                              "results"}));
  // front and back need at least one line, so an empty stderr has to stop the test here.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), R"({"stage":"preparing","completed":0,"total":0})");
  EXPECT_EQ(lines.back(), R"({"stage":"results","completed":0,"total":0})");
  // Counted stages are seen to end.
  for (const char* end : {R"({"stage":"scanning","completed":7,"total":7})",
                          R"({"stage":"matching","completed":7,"total":7})"}) {
    // The scan ends at the 7 records of the collection and the matching at the 7 rows of the list;
    // the two totals are equal by coincidence of the fixture.
    EXPECT_NE(std::find(lines.begin(), lines.end(), end), lines.end()) << end;
  }
}

TEST(VaskelInvoke, ReportsAPreviewThatCannotStartInTheOrderOfTheWork) {
  const vaskel::testing::PreviewLibrary fixture = vaskel::testing::make_preview_library();
  TempDir nothing;
  const auto preview = [&](const std::filesystem::path& root, const std::filesystem::path& list) {
    const nlohmann::json args = {{"root", root.string()},
                                 {"txtPath", list.string()},
                                 {"preferences", {{"preferStems", false}, {"preferMostCuePoints", false}}},
                                 {"lockedTracks", nlohmann::json::array()},
                                 {"onProgress", {{"__vaskelChannel", "p"}}}};
    return invoke("preview_playlist_import " + quoted(args.dump()));
  };
  // The tool runs while this table is filled, and the loop below compares the results. The first
  // case lacks both library and list and must name the library; the second lacks just the list.
  const struct {
    const char* name;
    ToolRun run;
    std::string answer;
  } cases[] = {
      {"no library, no list", preview(nothing.path(), nothing.path() / "missing.txt"),
       "\"The selected drive no longer contains an Engine DJ library.\"\n"},
      {"a library, no list", preview(fixture.library->root(), nothing.path() / "missing.txt"),
       "\"Cannot read the TXT file: No such file or directory (os error 2)\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run.exit_code, 1);
    EXPECT_EQ(c.run.out, c.answer);
    // The one message shows that the work had begun and that it stopped before the next stage was
    // announced.
    EXPECT_EQ(c.run.err, "{\"stage\":\"preparing\",\"completed\":0,\"total\":0}\n");
  }
}

// The page's road to a new playlist after its review: the preview's rows
// come back sorted into the report, the picked candidate settled, and the
// playlist is the last top-level one with its entries in order, on the real
// schema, whose triggers link playlists themselves.
TEST(VaskelInvoke, CreatesAPlaylistFromAReviewedList) {
  const vaskel::testing::PreviewLibrary fixture = vaskel::testing::make_preview_library();
  EngineLibrary& library = *fixture.library;
  // "Inside" is created between the two top-level playlists, so the new playlist must be linked
  // after Peak and not after a nested one. Peak's entry takes the first entry id, which puts the
  // new entries at 2 and up.
  const std::int64_t warm_up = library.add_playlist("Warm Up");
  library.add_playlist("Inside", warm_up);
  const std::int64_t peak = library.add_playlist("Peak");
  library.add_entries(peak, {fixture.aerodynamic});
  const auto [uuid, aerodynamic] = library.origin_of(fixture.aerodynamic);
  library.close();

  vaskel::testing::TestHost host;
  nlohmann::json preview_args = {{"root", library.root().string()},
                                 {"txtPath", fixture.list.string()},
                                 {"preferences", {{"preferStems", false}, {"preferMostCuePoints", false}}},
                                 {"lockedTracks", nlohmann::json::array()},
                                 {"onProgress", {{"__vaskelChannel", "p"}}}};
  // Parsed with the order of keys kept, since these rows are reused in the expected report, which
  // is compared as text.
  const auto preview = nlohmann::ordered_json::parse(host.invoke("preview_playlist_import", preview_args).json);
  const auto& rows = preview["results"];  // lines 1, 3, 4, 5, 6, 7, 8
  ASSERT_EQ(rows.size(), 7u);
  ASSERT_EQ(rows[2]["candidateTracks"].size(), 1u);

  const nlohmann::json picks = {vaskel::testing::track_selection(4, uuid, aerodynamic)};
  // The name is passed with spaces around it and must be stored and reported as "Friday".
  const ToolRun run = invoke("create_playlist_from_txt " +
                             quoted(vaskel::testing::create_playlist_arguments(library.root(), "  Friday  ",
                                                                               fixture.list, picks)
                                        .dump()));
  ASSERT_EQ(run.exit_code, 0) << run.out;

  // The picked row is expected as the preview gave it, with these fields changed: the candidate
  // becomes the match with full scores and the list of candidates is emptied. Assigning to a key
  // that is already there keeps its place, so the text still compares.
  nlohmann::ordered_json picked = rows[2];
  nlohmann::ordered_json settled = rows[2]["candidateTracks"][0];
  settled["artistSimilarity"] = 1.0;
  settled["titleSimilarity"] = 1.0;
  settled["selectionScore"] = 1.0;
  picked["status"] = "matched";
  picked["ambiguityKind"] = nullptr;
  picked["reason"] = "Selected manually from the ambiguous collection matches.";
  picked["matchedTrack"] = settled;
  picked["candidateTracks"] = nlohmann::ordered_json::array();
  // Peak was the last playlist added, so the new one gets the next id.
  const std::int64_t friday = peak + 1;
  // Unlike in the preview, the duplicate is not part of the rows left out: 3 added, 3 not added
  // and 1 duplicate make the 7 requested.
  const nlohmann::ordered_json expected = {{"playlistId", friday},
                                           {"playlistName", "Friday"},
                                           {"requestedCount", 7},
                                           {"addedCount", 3},
                                           {"notAddedCount", 3},
                                           {"duplicateCount", 1},
                                           {"added", {rows[0], picked, rows[5]}},
                                           {"notAdded", {rows[3], rows[4], rows[6]}},
                                           {"duplicates", {rows[1]}},
                                           {"backup", nullptr},
                                           {"integrity", "ok"}};
  EXPECT_EQ(run.out, expected.dump() + "\n");

  // Read back the way the page reads a library.
  const std::string root = library.root().string();
  // The tool wrote the library in its own process; reading it here shows that the change reached
  // the disk.
  const auto tree = nlohmann::json::parse(host.invoke("load_playlist_browser", {{"root", root}}).json);
  std::vector<std::pair<std::int64_t, std::string>> roots;
  for (const auto& node : tree["roots"]) roots.emplace_back(node["id"], node["title"]);
  EXPECT_EQ(roots, (std::vector<std::pair<std::int64_t, std::string>>{
                       {warm_up, "Warm Up"}, {peak, "Peak"}, {friday, "Friday"}}));
  EXPECT_EQ(tree["roots"][2]["entryCount"], 3);
  const auto tracks = nlohmann::json::parse(
      host.invoke("load_playlist_tracks", {{"root", root}, {"playlistId", friday}}).json);
  std::vector<std::string> titles;
  for (const auto& track : tracks) titles.push_back(track["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"One More Time", "Aerodynamic", "Porcelain"}));

  // The rows themselves: linked in plan order, the old tail linked to the
  // new playlist, the new one ending the chain.
  const std::string dump = vaskel::testing::dump_playlist_tables(library.main_database());
  EXPECT_NE(dump.find("Playlist " + std::to_string(peak) + " 'Peak' 0 1 " + std::to_string(friday) + " "),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("Playlist " + std::to_string(friday) + " 'Friday' 0 1 0 '"), std::string::npos) << dump;
  std::string expected_entries;
  const std::int64_t first_entry = 2;  // after Peak's one entry
  const std::vector<nlohmann::ordered_json> written = {rows[0]["matchedTrack"], settled, rows[5]["matchedTrack"]};
  // The three entries get the ids 2, 3 and 4 and the next ids 3, 4 and 0, the 0 ending the chain.
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::int64_t id = first_entry + static_cast<std::int64_t>(i);
    const std::int64_t next = i + 1 < written.size() ? id + 1 : 0;
    expected_entries += "PlaylistEntity " + std::to_string(id) + " " + std::to_string(friday) + " " +
                        std::to_string(written[i]["originTrackId"].get<std::int64_t>()) + " '" + uuid + "' " +
                        std::to_string(next) + " 0\n";
  }
  // Comparing the end of the dump also shows that no further entry follows these three.
  EXPECT_TRUE(dump.ends_with(expected_entries)) << dump;
  EXPECT_EQ(vaskel::testing::quick_check(library.main_database()), "ok");
}

// An asynchronous command answers from the tool's pool; the proxy of the
// environment refuses the connection, so nothing leaves the machine.
TEST(VaskelInvoke, AnswersTheUpdateCheckFromItsTask) {
  // Both spellings of the exclusion list are emptied, so that one inherited from the environment
  // cannot lead around the proxy.
  const std::string offline = "https_proxy=http://127.0.0.1:1 no_proxy= NO_PROXY=";
  for (const std::string command : {"check_for_updates", "open_update_download"}) {
    SCOPED_TRACE(command);
    const ToolRun run = invoke(command, offline);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "\"Update check is temporarily unavailable. Try again later.\"\n");
  }
}

}  // namespace

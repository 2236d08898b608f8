// The write's goal on the goal library (goal_library.hpp):
// create_playlist_from_txt of a 2,000-line list whose every line names one
// track exactly and alone ("Artist - Title", 2,000 distinct available local
// tracks), run through vaskel-invoke and timed as a whole process, at most
// 1.3 times its anchor measured in the same run, the two timed in turn and
// compared pair by pair, the median ratio quoted.
//
// The anchor is one sqlite3 shell process reading one script
// (write_anchor_script.hpp) that runs on m.db the statements the command
// runs there, in its order and on as many connections: the inspection's
// (quick_check, the record's counts, the playlist diagnostics with the
// parent-link and chain reads, the definitions compared with Engine DJ's,
// the table count), the preview's catalog SELECT, and the write's (the
// checks under the write lock with the definitions again, the 2,000 track
// look-ups, the playlist inserted at the end of the top-level chain, the
// 2,000 entries inserted and each linked from the one before in one
// transaction, their count and chain, quick_check, the playlist's title and
// entries read back, COMMIT; then on a fresh connection the playlist's
// flags, its entry count and quick_check). What the command does beside
// SQL (matching, file checks, its answer) is its own cost.
//
// Each side starts from the same m.db, copied back before its clock
// starts, and the two playlists written must be the same.
//
//   playlist_goal_bench [MEDIA-ROOT]
//
// Without an argument the library is made in a temporary folder and removed
// after; a MEDIA-ROOT's m.db is put back as it was after every run. The
// host is shared: the number of runnable tasks is printed beside each pair.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/fill.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"
#include "support/busy_load.hpp"
#include "support/host_load.hpp"
#include "support/goal_library.hpp"
#include "support/invoke_runs.hpp"
#include "support/preview_runs.hpp"
#include "support/shell_anchor.hpp"
#include "support/write_anchor_script.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr int kPairs = 5;
constexpr double kGoal = 1.3;
constexpr std::string_view kPlaylistName = "Write goal";

// The new playlist as one text: its row but the edit time, the playlist
// linked to it, and each entry in id order.
constexpr std::string_view kWrittenPlaylistSql =
    "SELECT p.id || '|' || p.parentListId || '|' || p.nextListId || '|' || p.isPersisted || '|' || "
    "p.isExplicitlyExported || '|' || (SELECT group_concat(id) FROM Playlist WHERE nextListId = p.id) || '|' || "
    "(SELECT group_concat(id || ':' || trackId || ':' || databaseUuid || ':' || nextEntityId || ':' || "
    "membershipReference) FROM (SELECT * FROM PlaylistEntity WHERE listId = p.id ORDER BY id)) "
    "FROM Playlist p WHERE parentListId = 0 AND title = '{}'";

struct Setting {
  fs::path root;
  fs::path database;
  fs::path original;  // m.db as it was, in the work folder
  fs::path list;
  fs::path script;
  fs::path answer;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_back(const Setting& setting) {
  fs::copy_file(setting.original, setting.database, fs::copy_options::overwrite_existing);
}

std::string written_playlist(const fs::path& database) {
  auto connection = library::open_read_only(database);
  if (!connection) throw std::runtime_error(connection.error().message);
  auto written = library::query_text(*connection, fill_in(kWrittenPlaylistSql, kPlaylistName));
  if (!written) throw std::runtime_error("no playlist written: " + written.error().message);
  return std::move(written).value();
}

// The time stamp as the write makes it, in local time.
std::string last_edit_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// One run of the command on m.db as it was; throws unless its answer says
// that it added every line.
double time_command(const Setting& setting) {
  put_back(setting);
  const nlohmann::json arguments = {{"root", setting.root.string()},
                                    {"playlistName", kPlaylistName},
                                    {"txtPath", setting.list.string()},
                                    {"selectedTracks", nlohmann::json::array()},
                                    {"preferences", {{"preferStems", true}, {"preferMostCuePoints", true}}},
                                    {"lockedTracks", nlohmann::json::array()}};
  bench::Run run;
  try {
    run = bench::run_program({bench::invoke_program().string(), "create_playlist_from_txt", arguments.dump()},
                             setting.answer.parent_path(), setting.answer);
  } catch (const std::exception& failure) {
    throw std::runtime_error(fill_in("create_playlist_from_txt {}: {}", failure.what(), read_text(setting.answer)));
  }
  const auto report = nlohmann::json::parse(read_text(setting.answer));
  const std::size_t lines = bench::kListLines;
  if (report.value("requestedCount", 0u) != lines || report.value("addedCount", 0u) != lines ||
      report.value("integrity", "") != "ok") {
    throw std::runtime_error(fill_in("create_playlist_from_txt did not add every line: requested {}, added {}, "
                                     "not added {}, duplicates {}, integrity {}",
                                     report.value("requestedCount", 0u), report.value("addedCount", 0u),
                                     report.value("notAddedCount", 0u), report.value("duplicateCount", 0u),
                                     report.value("integrity", "none")));
  }
  return run.seconds;
}

double time_anchor(const Setting& setting) {
  put_back(setting);
  return bench::time_sqlite_script(setting.script);
}

struct Pairs {
  std::vector<double> commands, anchors, ratios, runnable;
};

Pairs time_pairs(const Setting& setting) {
  Pairs pairs;
  for (int pair = 1; pair <= kPairs; ++pair) {
    const double anchor = time_anchor(setting);
    const std::string anchor_wrote = written_playlist(setting.database);
    pairs.runnable.push_back(bench::runnable_tasks());
    const double command = time_command(setting);
    if (written_playlist(setting.database) != anchor_wrote) {
      throw std::runtime_error("the command and the shell wrote different playlists");
    }
    pairs.anchors.push_back(anchor);
    pairs.commands.push_back(command);
    pairs.ratios.push_back(command / anchor);
    std::printf("  pair %d: create_playlist_from_txt %.3f s (every line added), sqlite3 shell %.3f s: %.2fx; "
                "runnable tasks %.0f\n",
                pair, command, anchor, pairs.ratios.back(), pairs.runnable.back());
    std::fflush(stdout);
  }
  return pairs;
}

bool report(const Pairs& pairs) {
  const double ratio = bench::median(pairs.ratios);
  const bool met = ratio <= kGoal;
  std::printf("write of %zu exact lines: create_playlist_from_txt median %.3f s beside the sqlite3 shell's "
              "inspection, catalog and write statements %.3f s: %.2fx pair by pair (min %.2fx, max %.2fx; goal at "
              "most %.1fx: %s); runnable tasks on the host: median %.0f\n",
              bench::kListLines, bench::median(pairs.commands), bench::median(pairs.anchors), ratio,
              *std::min_element(pairs.ratios.begin(), pairs.ratios.end()),
              *std::max_element(pairs.ratios.begin(), pairs.ratios.end()), kGoal, met ? "within" : "OVER",
              bench::median(pairs.runnable));
  std::printf("%s\n", met ? "PASS" : "FAIL");
  return met;
}

int measure(const fs::path& root, const fs::path& work) {
  auto database = library::locate_library_database(root);
  if (!database) throw std::runtime_error(database.error().message);
  const Setting setting{root, *database, work / "m.db", work / "list.txt", work / "write.sql", work / "answer.json"};
  fs::copy_file(setting.database, setting.original);
  auto tracks = bench::write_exact_track_list(root, setting.list);
  if (!tracks) throw std::runtime_error(tracks.error().message);
  auto facts = bench::read_write_anchor_facts(setting.database, std::string(kPlaylistName), last_edit_time(),
                                              std::move(tracks).value());
  if (!facts) throw std::runtime_error(facts.error().message);
  std::ofstream(setting.script, std::ios::binary) << bench::write_anchor_script(*facts);
  bool met = false;
  try {
    met = report(time_pairs(setting));
  } catch (...) {
    put_back(setting);
    throw;
  }
  put_back(setting);
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: playlist_goal_bench [MEDIA-ROOT]\n";
    return 2;
  }
  const std::optional<fs::path> given = argc == 2 ? std::optional<fs::path>(argv[1]) : std::nullopt;
  return bench::run_bench_in_work_folder("playlist_goal_bench", "vaskel-playlist-goal", [&](const fs::path& work) {
    return bench::with_goal_library(given, [&](const fs::path& root) { return measure(root, work); });
  });
}

#include "spotify/import_file.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "common/file_io.hpp"
#include "common/text.hpp"
#include "matching/track_list_file.hpp"
#include "matching/track_list_text.hpp"
#include "support/folder_files.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::spotify {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;
using testing::TempDir;

const std::string kId = "37i9dQZF1DXcBWIGoYBM5M";

const CapturedPlaylist kPlaylist{"Čierna \"noc\"",
                                 {{"Ľudo Sova", "Ťava"}, {"A - B", "C - D"}, {"Spotify", "Unavailable item #3"}}};
const std::string kContent = "Ľudo Sova - Ťava\r\nA - B - C - D\r\nSpotify - Unavailable item #3\r\n";

std::int64_t unix_ms_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

mode_t permission_bits(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// A per-user environment of the test's own: the runtime folder inside a
// fresh temporary folder.
class SpotifyImportFile : public ::testing::Test {
 protected:
  TempDir temp_;
  fs::path runtime_ = temp_.path() / "run";
  ScopedEnvironment runtime_variable_{"XDG_RUNTIME_DIR", runtime_.string()};
};

TEST_F(SpotifyImportFile, WritesOneCrLfLinePerTrackWithoutBomIntoThePrivateFolder) {
  const std::int64_t before = unix_ms_now();
  const Result<fs::path> path = write_spotify_import_file(kId, kPlaylist);
  const std::int64_t after = unix_ms_now();
  ASSERT_TRUE(path.ok()) << path.error().message;

  EXPECT_EQ(path->parent_path(), runtime_ / "vaskel");
  std::smatch parts;
  const std::string name = path->filename().string();
  ASSERT_TRUE(std::regex_match(name, parts, std::regex("spotify-" + kId + "-([1-9][0-9]*)-([1-9][0-9]*)\\.txt")))
      << name;
  EXPECT_EQ(parts[1].str(), std::to_string(::getpid()));
  const std::int64_t written_at = std::stoll(parts[2].str());
  EXPECT_GE(written_at, before);
  EXPECT_LE(written_at, after);

  EXPECT_EQ(*read_file_bytes(*path), kContent);
  EXPECT_EQ(permission_bits(runtime_ / "vaskel"), 0700u);
  EXPECT_EQ(permission_bits(*path), 0600u);
}

TEST_F(SpotifyImportFile, IsReadBackByTheTrackListReaderAsASpotifyList) {
  const Result<fs::path> path = write_spotify_import_file(kId, kPlaylist);
  ASSERT_TRUE(path.ok()) << path.error().message;

  const Result<std::string> text = matching::read_track_list_text(*path);
  ASSERT_TRUE(text.ok()) << text.error().message;
  EXPECT_EQ(matching::numbered_track_lines(*text),
            (std::vector<matching::NumberedLine>{
                {1, "Ľudo Sova - Ťava"}, {2, "A - B - C - D"}, {3, "Spotify - Unavailable item #3"}}));

  const matching::TrackListFile file = spotify_track_list_file(*path, kPlaylist);
  EXPECT_EQ(file, (matching::TrackListFile{path_text(*path), "Spotify \xE2\x80\x93 Čierna \"noc\"", 3,
                                           matching::TrackListSource::Spotify, "Čierna \"noc\""}));
  EXPECT_EQ(file.line_count, matching::describe_track_list_file(*path)->line_count);
  EXPECT_EQ(matching::serialize_track_list_file(file),
            R"({"path":")" + path->string() +
                R"(","fileName":"Spotify – Čierna \"noc\"","lineCount":3,"sourceKind":"spotify",)"
                R"("playlistName":"Čierna \"noc\""})");
}

TEST_F(SpotifyImportFile, GoesToTheCacheFolderWithoutARuntimeFolder) {
  const ScopedEnvironment no_runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnvironment cache("XDG_CACHE_HOME", (temp_.path() / "cache").string());
  const Result<fs::path> path = write_spotify_import_file(kId, kPlaylist);
  ASSERT_TRUE(path.ok()) << path.error().message;
  EXPECT_EQ(path->parent_path(), temp_.path() / "cache" / "vaskel");
  EXPECT_EQ(permission_bits(temp_.path() / "cache"), 0700u);
}

TEST_F(SpotifyImportFile, NamesTheFolderThatCannotBePrepared) {
  const std::string prepare = "Nepodarilo sa pripraviť dočasný Spotify import: ";
  const fs::path folder = runtime_ / "vaskel";
  fs::create_directories(runtime_);
  {
    SCOPED_TRACE("a file named vaskel in place of the folder");
    testing::write_file(folder, "");
    EXPECT_EQ(write_spotify_import_file(kId, kPlaylist).error().message,
              prepare + "Not a directory (os error 20)");
    fs::remove(folder);
  }
  {
    SCOPED_TRACE("a planted link to another folder is refused, never followed");
    const fs::path elsewhere = temp_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_EQ(write_spotify_import_file(kId, kPlaylist).error().message,
              prepare + folder.string() + " is a symbolic link");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(folder);
  }
  if (::geteuid() == 0) {
    SCOPED_TRACE("a folder owned by another user");
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(write_spotify_import_file(kId, kPlaylist).error().message,
              prepare + folder.string() + " belongs to another user");
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove(folder);
  }
  {
    SCOPED_TRACE("no per-user folder at all");
    const ScopedEnvironment no_runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnvironment no_cache("XDG_CACHE_HOME", std::nullopt);
    const ScopedEnvironment no_home("HOME", std::nullopt);
    EXPECT_EQ(write_spotify_import_file(kId, kPlaylist).error().message,
              prepare + "no per-user folder for temporary files (XDG_RUNTIME_DIR, XDG_CACHE_HOME and HOME "
                        "are not set)");
  }
}

// A write that the system cuts short: a child process whose file size
// limit is 0 bytes, with the signal of that limit ignored.
TEST_F(SpotifyImportFile, NamesAWriteThatFails) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit no_bytes{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &no_bytes);
    const Result<fs::path> path = write_spotify_import_file(kId, kPlaylist);
    const std::string report = path.ok() ? "written" : path.error().message;
    [[maybe_unused]] const ssize_t sent = ::write(pipe_ends[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(report, "Nepodarilo sa uložiť dočasný Spotify import: File too large (os error 27)");
}

}  // namespace
}  // namespace vaskel::spotify

/*
 * Checks how the path text stored for a track leads to the canonical path of an audio file inside
 * the media root, or to nothing. Every test gets a fresh tree: a drive with a library folder and
 * music beside it, links of several kinds, and files outside the drive. resolve_track_path and a
 * TrackFileResolver work from the same context and must agree on every text in the two large
 * tables. The remaining tests change or multiply the files, to show that the resolver's answers do
 * not depend on what it has met before.
 */
#include "library/track_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/folder_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::make_tree;
using testing::TempDir;

// A drive with a library and music beside it, and a folder outside it.
class TrackFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In these entries "=10" makes a file with content, a bare name an empty file, a final slash a
    // folder and an arrow a link.
    make_tree(temp_.path(), {
        "drive/Engine Library/Database2/m.db=10",
        "drive/Engine Library/Music/inside-library.mp3=10",
        "drive/Music/a.mp3=10",
        "drive/Music/a b.mp3=10",
        "drive/Music/both.mp3=10",
        "drive/Engine Library/Music/both.mp3=10",
        "drive/Music/UPPER.MP3=10",
        "drive/Music/mixed.Flac=10",
        "drive/Music/caps.AIFF=10",
        "drive/Music/video.m4v=10",
        "drive/Music/audio.wma=10",
        "drive/Music/empty.mp3",
        "drive/Music/folder.mp3/",
        "drive/Music/.mp3=10",
        "drive/Music/noextension=10",
        "drive/Music/link-in.mp3 -> a.mp3",
        "drive/Music/link-out.mp3 -> ../../outside/a.mp3",
        "drive/Music/link-named-text.txt -> a.mp3",
        "drive/Music/dangling.mp3 -> missing.mp3",
        "drive/Music/link-to-fifo.mp3 -> fifo.mp3",
        "drive/Music/link-to-empty.mp3 -> empty.mp3",
        "outside/link-back.mp3 -> ../drive/Music/a.mp3",
        "drive/Music2/behind-folder-link.mp3=10",
        "drive/Music2/deeper/below-folder-link.mp3=10",
        "outside/deeper/a.mp3=10",
        "drive/Music/folder-link -> ../Music2",
        "drive/Music/folder-link-out -> ../../outside",
        "drive2/Music/a.mp3=10",
        "outside/a.mp3=10",
    });
    // A plain open of a FIFO for reading waits for a writer, so code that opened this one without
    // care would hang rather than fail.
    ASSERT_EQ(::mkfifo((root() / "Music/fifo.mp3").c_str(), 0600), 0);
    // The tree has to exist by now, since resolve_media_root gives nothing when the library's
    // parent is missing.
    context_ = resolve_media_root(library());
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // context_ without a check.
    ASSERT_TRUE(context_.has_value());
  }

  // Not canonical: the temporary folder may itself lie behind a link. Expected files are therefore
  // passed through fs::canonical before they are compared.
  fs::path root() const { return temp_.path() / "drive"; }
  fs::path library() const { return root() / "Engine Library"; }
  std::optional<fs::path> resolve(std::string_view text) const {
    return resolve_track_path(*context_, text);
  }

  TempDir temp_;
  std::optional<TrackFileContext> context_;
};

TEST_F(TrackFileTest, TheMediaRootIsTheCanonicalParentOfTheLibraryFolder) {
  EXPECT_EQ(context_->library_folder, library());
  EXPECT_EQ(context_->media_root, fs::canonical(root()));

  // The library folder is kept as given; only its parent is canonical.
  const fs::path roundabout = root() / "Music" / ".." / "Engine Library";
  const auto through_dots = resolve_media_root(roundabout);
  ASSERT_TRUE(through_dots.has_value());
  EXPECT_EQ(through_dots->library_folder, roundabout);
  EXPECT_EQ(through_dots->media_root, fs::canonical(root()));

  fs::create_directory_symlink(root(), temp_.path() / "drive-link");
  const auto through_link = resolve_media_root(temp_.path() / "drive-link" / "Engine Library");
  ASSERT_TRUE(through_link.has_value());
  EXPECT_EQ(through_link->media_root, fs::canonical(root()));
}

TEST_F(TrackFileTest, NoMediaRootWithoutAnExistingParent) {
  // The parent path of "/" is "/" again, and that of an empty text or a single name is empty. None
  // of these is replaced by the working directory.
  EXPECT_EQ(resolve_media_root("/"), std::nullopt);
  EXPECT_EQ(resolve_media_root(""), std::nullopt);
  EXPECT_EQ(resolve_media_root("Engine Library"), std::nullopt);
  EXPECT_EQ(resolve_media_root(temp_.path() / "gone" / "Engine Library"), std::nullopt);
}

TEST_F(TrackFileTest, PathTextsResolveToFilesInsideTheMediaRoot) {
  const fs::path music = fs::canonical(root() / "Music");
  struct Case {
    std::string text;
    std::optional<fs::path> file;
  };
  // A relative text is tried below the library folder first and then below the media root:
  // both.mp3 exists in both places and the library's copy wins. Backslashes count as separators. A
  // file address has its percent codes decoded, so "a%20b" finds "a b", and its host may be empty
  // or localhost in any case. A text may even lead out of the drive, as long as the link it names
  // leads back in.
  const Case cases[] = {
      {"../Music/a.mp3", music / "a.mp3"},
      {"..\\Music\\a.mp3", music / "a.mp3"},
      {"Music/a.mp3", music / "a.mp3"},  // not below the library folder: found below the root
      {"Music/inside-library.mp3", fs::canonical(library() / "Music/inside-library.mp3")},
      {"Music/both.mp3", fs::canonical(library() / "Music/both.mp3")},  // the library folder first
      {"../Music/a b.mp3", music / "a b.mp3"},
      {(root() / "Music/a.mp3").string(), music / "a.mp3"},
      {(root() / "Music/../Music/a.mp3").string(), music / "a.mp3"},
      {"../Music/UPPER.MP3", music / "UPPER.MP3"},
      {"../Music/mixed.Flac", music / "mixed.Flac"},
      {"../Music/caps.AIFF", music / "caps.AIFF"},
      {"../Music/link-in.mp3", music / "a.mp3"},
      // A link's own name and place do not count: where it leads does.
      {"../Music/link-named-text.txt", music / "a.mp3"},
      {(temp_.path() / "outside/link-back.mp3").string(), music / "a.mp3"},
      {"../../outside/link-back.mp3", music / "a.mp3"},
      {"../Music/folder-link/behind-folder-link.mp3",
       fs::canonical(root() / "Music2/behind-folder-link.mp3")},
      // A link further up: the folders below it are where it points.
      {"../Music/folder-link/deeper/below-folder-link.mp3",
       fs::canonical(root() / "Music2/deeper/below-folder-link.mp3")},
      {"../Music/folder-link/deeper/../behind-folder-link.mp3",
       fs::canonical(root() / "Music2/behind-folder-link.mp3")},
      {"file://" + (root() / "Music/a%20b.mp3").string(), music / "a b.mp3"},
      {"file://localhost" + (root() / "Music/a.mp3").string(), music / "a.mp3"},
      {"file://LOCALHOST" + (root() / "Music/a.mp3").string(), music / "a.mp3"},
  };
  // One resolver serves all the cases, so whatever it keeps from one text must not change the
  // answer for the next.
  TrackFileResolver resolver(*context_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(resolve(c.text), c.file);
    EXPECT_EQ(resolver.resolve(c.text), c.file);
  }
}

TEST_F(TrackFileTest, EverythingElseGivesNone) {
  // Many of these name an existing file that breaks a single rule, such as its place, type, size
  // or extension. A name that is only ".mp3" has no extension for std::filesystem. The scheme
  // "file" must be in lower case, although the host need not be. The last text gives its length
  // because a literal would end at the zero byte: 14 characters, the zero and 5 more make 20. Cut
  // off there, it would name the existing a.mp3.
  const std::string texts[] = {
      "",
      " ../Music/a.mp3",  // never trimmed
      "../Music/a.mp3 ",
      "../Music/missing.mp3",
      (temp_.path() / "outside/a.mp3").string(),  // exists, outside the media root
      (temp_.path() / "drive2/Music/a.mp3").string(),
      "../../outside/a.mp3",
      "../../drive2/Music/a.mp3",
      "../Music/link-out.mp3",  // a link leading out
      "../Music/dangling.mp3",
      "../Music/link-to-fifo.mp3",
      "../Music/link-to-empty.mp3",
      "../Music/folder-link-out/a.mp3",
      "../Music/folder-link-out/deeper/a.mp3",
      "../Music/a.mp3/a.mp3",  // a file taken for a folder
      "../Music/video.m4v",
      "../Music/audio.wma",
      "../Music/empty.mp3",
      "../Music/folder.mp3",
      "../Music/.mp3",
      "../Music/noextension",
      "../Music/fifo.mp3",
      "file://otherhost" + (root() / "Music/a.mp3").string(),  // never a network path
      "FILE://" + (root() / "Music/a.mp3").string(),
      "File://" + (root() / "Music/a.mp3").string(),
      "file:///C:/Music/a.mp3",
      "file:///E%3A/Music/a.mp3",
      "file://" + (root() / "Music/a%2Fb.mp3").string(),
      "file://" + (root() / "Music/a%00.mp3").string(),
      "https://example.com/Music/a.mp3",
      "Music/x://a.mp3",
      "tidal:tracks:5",
      std::string("../Music/a.mp3\0.flac", 20),
  };
  TrackFileResolver resolver(*context_);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(resolve(text), std::nullopt);
    EXPECT_EQ(resolver.resolve(text), std::nullopt);
  }
}

TEST_F(TrackFileTest, TheResolverStillLooksAtEveryFileAnew) {
  TrackFileResolver resolver(*context_);
  EXPECT_EQ(resolver.resolve("../Music/a.mp3"), fs::canonical(root() / "Music/a.mp3"));
  // The resolver has just been in this folder and found the file, so an answer kept from that call
  // would show up in the next check.
  fs::remove(root() / "Music/a.mp3");
  EXPECT_EQ(resolver.resolve("../Music/a.mp3"), std::nullopt);
  fs::create_symlink("a b.mp3", root() / "Music/a.mp3");  // a link where a file was
  EXPECT_EQ(resolver.resolve("../Music/a.mp3"), fs::canonical(root() / "Music/a b.mp3"));
}

// A library of more folders than the resolver holds descriptors for: the
// folders met later are walked from the root, with the same verdicts.
TEST_F(TrackFileTest, TheResolverGivesTheSameFilesInEveryFolderOfAManyFolderedLibrary) {
  // Must stay above the number of folders the resolver keeps open. If that limit grows past it,
  // the walk from the root is no longer tested here.
  constexpr int kFolders = 150;
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = "Many/f" + std::to_string(folder);
    // Three steps up from drive/Many/f0 is the folder holding the drive, so out.mp3 leads to an
    // existing audio file and is refused only for its place.
    make_tree(root(), {name + "/a.mp3=10", name + "/empty.mp3", name + "/link.mp3 -> a.mp3",
                       name + "/out.mp3 -> ../../../outside/a.mp3"});
    ASSERT_EQ(::mkfifo((root() / name / "fifo.mp3").c_str(), 0600), 0);
  }
  TrackFileResolver resolver(*context_);
  // The folders are visited one after the other with the same resolver, so the early ones use up
  // its descriptors and the later ones have to do without.
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = "../Many/f" + std::to_string(folder);
    SCOPED_TRACE(name);
    const fs::path file = fs::canonical(root() / "Many" / ("f" + std::to_string(folder)) / "a.mp3");
    EXPECT_EQ(resolver.resolve(name + "/a.mp3"), file);
    EXPECT_EQ(resolver.resolve(name + "/link.mp3"), file);
    // Each name fails for a reason of its own: no content, a target outside the root, not a
    // regular file, and not there at all.
    for (const char* refused : {"/empty.mp3", "/out.mp3", "/fifo.mp3", "/missing.mp3"}) {
      EXPECT_EQ(resolver.resolve(name + refused), std::nullopt) << refused;
    }
  }
}

TEST_F(TrackFileTest, CheckingACandidateNeedsTheMediaRootAroundIt) {
  const fs::path file = root() / "Music/a.mp3";
  EXPECT_EQ(check_audio_file(file, context_->media_root), fs::canonical(file));
  // The second argument may be any canonical folder around the file, not just the media root. The
  // library folder lies beside Music, so it does not contain the file.
  EXPECT_EQ(check_audio_file(file, fs::canonical(root() / "Music")), fs::canonical(file));
  EXPECT_EQ(check_audio_file(file, fs::canonical(library())), std::nullopt);
  // A text prefix is not enough: "drive2" is not inside "drive".
  EXPECT_EQ(check_audio_file(temp_.path() / "drive2/Music/a.mp3", context_->media_root), std::nullopt);
}

TEST_F(TrackFileTest, LocatingAFileLooksAgainEveryTime) {
  // Takes the library folder instead of a context, so the media root is worked out as part of the
  // call. That is why a missing parent gives none here, with no separate step to fail first.
  EXPECT_EQ(locate_track_file(library(), "../Music/a.mp3"), fs::canonical(root() / "Music/a.mp3"));
  fs::remove(root() / "Music/a.mp3");
  EXPECT_EQ(locate_track_file(library(), "../Music/a.mp3"), std::nullopt);
  EXPECT_EQ(locate_track_file(temp_.path() / "gone/Engine Library", "../Music/a b.mp3"), std::nullopt);
}

}  // namespace
}  // namespace vaskel::library

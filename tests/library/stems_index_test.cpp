/*
 * Checks how stem files become an index of pairs, each a track id and a library UUID, and how a
 * track is matched against it. The scan reads both parts from the file names below the Stems
 * folder, and the tests compare the whole resulting index. The matching test starts from an index
 * made by hand and puts the same questions to has_stems and to StemsLookup, which must agree.
 */
#include "library/stems_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/folder_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::make_tree;
using testing::TempDir;

constexpr std::string_view kUuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
constexpr std::string_view kOtherUuid = "5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c";

TEST(StemsIndex, NamesOfNonEmptyStemFilesAtAnyDepthCount) {
  TempDir temp;
  const fs::path library = temp.path() / "Engine Library";
  // The id runs from the start of the name to the first space and must be a whole number, so
  // "16_", "7a" and a leading space are refused. The UUID after it may be braced, without hyphens
  // or in the urn form.
  make_tree(library / "Stems", {
      "1 3F2504E0-4F89-11D3-9A0C-0305E82C3301.stems=5",
      "Artist/Album/2 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "7 {3F2504E0-4F89-11D3-9A0C-0305E82C3301}.stems=5",
      "8  3F2504E04F8911D39A0C0305E82C3301.stems=5",   // two spaces: the UUID is trimmed
      "9 urn:uuid:3f2504e0-4f89-11d3-9a0c-0305e82c3301 .stems=5",
      "-4 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "+5 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "10 5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c.stems=5",
      "10 5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c.old.stems=5",  // the stem is "10 ….old"
      "11 3f2504e0-4f89-11d3-9a0c-0305e82c3301.STEMS=5",
      "12 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems.bak=5",
      "13 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems",  // empty
      "14 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems/",  // a folder
      "15 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems -> 1 3F2504E0-4F89-11D3-9A0C-0305E82C3301.stems",
      "16_3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "7a 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      " 17 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "99999999999999999999 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "18 not-a-uuid.stems=5",
      "19 3f2504e0-4f89-11d3-9a0c-0305e82c3301\xFF.stems=5",
  });
  // "+5" gives 5 and "-4" stays negative. The id of twenty nines does not fit into 64 bits, and
  // its file is dropped rather than given the nearest number.
  const StemsIndex expected = {
      {1, std::string(kUuid)}, {2, std::string(kUuid)}, {7, std::string(kUuid)},
      {8, std::string(kUuid)}, {9, std::string(kUuid)}, {-4, std::string(kUuid)},
      {5, std::string(kUuid)}, {10, std::string(kOtherUuid)},
  };
  EXPECT_EQ(scan_stems(library), expected);
}

TEST(StemsIndex, NoStemsFolderGivesAnEmptyIndex) {
  TempDir temp;
  EXPECT_TRUE(scan_stems(temp.path() / "Engine Library").empty());
  make_tree(temp.path(), {"Engine Library/Stems=5"});  // a file, not a folder
  EXPECT_TRUE(scan_stems(temp.path() / "Engine Library").empty());
}

TEST(StemsIndex, AStemsFolderThatIsALinkIsFollowedButLinksBelowItAreNot) {
  TempDir temp;
  // Link targets are relative to the folder holding the link. The walk enters elsewhere through
  // Stems and finds track 1, but there "more" is itself a link, so track 2 stays out.
  make_tree(temp.path(), {
      "elsewhere/1 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "more/2 3f2504e0-4f89-11d3-9a0c-0305e82c3301.stems=5",
      "Engine Library/Stems -> ../elsewhere",
      "elsewhere/more -> ../more",
  });
  EXPECT_EQ(scan_stems(temp.path() / "Engine Library"), (StemsIndex{{1, std::string(kUuid)}}));
}

// The catalog's lookup answers as has_stems does on the same index.
TEST(StemsIndex, ATrackHasStemsByItsRowIdOrByItsOrigin) {
  const StemsIndex index = {{7, std::string(kUuid)}, {40, std::string(kOtherUuid)}};
  struct Case {
    std::string name;
    std::int64_t track_id;
    std::string library_uuid;
    std::int64_t origin_track_id;
    std::string origin_uuid;
    bool stems;
  };
  // An id and its UUID must match as a pair: 7 is in the index, but not with kOtherUuid. The texts
  // "x" and "y" are no UUIDs and leave only the other pair to decide. A trailing space spoils a
  // UUID here, although spaces around one in a file name are trimmed.
  const Case cases[] = {
      {"row id with the library's uuid", 7, std::string(kUuid), 99, "x", true},
      {"the library's uuid in capitals", 7, "3F2504E0-4F89-11D3-9A0C-0305E82C3301", 99, "x", true},
      {"origin identity", 1, std::string(kUuid), 40, std::string(kOtherUuid), true},
      {"origin uuid braced", 1, "y", 40, "{5C1B2A3E-7D4F-4E8A-9B6C-0D1E2F3A4B5C}", true},
      {"origin uuid with a trailing space", 1, "y", 40, std::string(kOtherUuid) + " ", false},
      {"row id with another uuid", 7, std::string(kOtherUuid), 99, std::string(kOtherUuid), false},
      {"no such id", 8, std::string(kUuid), 41, std::string(kOtherUuid), false},
      {"neither uuid readable", 7, "", 40, "", false},
      {"an id below every one of the index", -3, std::string(kUuid), -3, std::string(kUuid), false},
  };
  const StemsLookup lookup(index);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_stems(index, c.track_id, c.library_uuid, c.origin_track_id, c.origin_uuid), c.stems);
    EXPECT_EQ(lookup.has_stems(c.track_id, c.library_uuid, c.origin_track_id, c.origin_uuid), c.stems);
  }
}

}  // namespace
}  // namespace vaskel::library

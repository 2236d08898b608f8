/*
 * Reads the kernel's mount table and picks out the folders where removable media are mounted. The
 * text is split into entries, escapes in the fields are decoded, and the entries are then filtered
 * and sorted into roots. One table serves both the parsing and the filtering tests, so a line
 * added to it changes the counts in several places.
 */
#include "platform/mountinfo.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/drive_roots.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;

// A mount table as a desktop with two sticks, a network share and the
// usual pseudo file systems shows it.
constexpr std::string_view kMountinfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
    "28 27 0:25 / /mnt/sandbox/tools ro,nosuid - tmpfs tools ro,size=4k\n"
    "90 27 8:17 / /media/dj/USB\\040STICK rw,nosuid,nodev shared:45 - vfat /dev/sdb1 rw,fmask=0022\n"
    "91 27 8:33 / /run/media/dj/B\\134ack\\011slash rw master:1 shared:2 - exfat /dev/sdc1 rw\n"
    "92 27 0:50 / /mnt/nas rw,relatime - nfs4 nas.local:/export rw,vers=4.2\n"
    "93 27 0:51 / /media/dj/share rw - cifs //server/share rw\n"
    "94 27 8:49 / /mnt/ntfs rw - fuseblk /dev/sdd1 rw,user_id=0\n"
    "95 27 8:49 / /mnt/ntfs rw - fuseblk /dev/sdd1 rw,user_id=0\n"
    "96 27 8:50 / /mnt rw - ext4 /dev/sdd2 rw\n"
    "97 27 8:51 / /media rw - ext4 /dev/sdd3 rw\n"
    "98 27 8:52 / /mediaplayer/x rw - ext4 /dev/sdd4 rw\n"
    "a line that is not a mount\n"
    "99 27 8:53 / /media/short rw\n";

TEST(Mountinfo, ParsesEntriesAndDecodesEscapes) {
  const auto entries = parse_mountinfo(kMountinfo);
  // Of the fourteen lines two are dropped: the one that is no mount and the last, which lacks the
  // " - " separator.
  ASSERT_EQ(entries.size(), 12u);
  // The optional fields before "-" vary in number (none, "shared:45", or two in the next entry),
  // so the type and source have to be found after the separator.
  EXPECT_EQ(entries[3], (MountEntry{"/media/dj/USB STICK", "vfat", "/dev/sdb1"}));
  EXPECT_EQ(entries[4], (MountEntry{"/run/media/dj/B\\ack\tslash", "exfat", "/dev/sdc1"}));
  EXPECT_EQ(entries[5], (MountEntry{"/mnt/nas", "nfs4", "nas.local:/export"}));
}

TEST(Mountinfo, DecodesOnlyThreeDigitOctalEscapes) {
  struct Case {
    std::string field;
    std::string decoded;
  };
  // Exactly three digits are taken: "\0400" is a space followed by "0", while "\04" is too short
  // and stays.
  const Case cases[] = {{"a\\040b", "a b"},     {"line\\012feed", "line\nfeed"},
                        {"\\134", "\\"},        {"no\\escape", "no\\escape"},
                        {"short\\04", "short\\04"}, {"\\0400", " 0"},
                        {"end\\", "end\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(decode_mount_escapes(c.field), c.decoded);
  }
}

TEST(Mountinfo, KeepsBlockDevicesBelowTheMediaFoldersInByteOrder) {
  // The doubled /mnt/ntfs appears once. /mnt and /media themselves are out, as is /mediaplayer/x,
  // which only shares a prefix; the network shares and the tmpfs have no block device.
  EXPECT_EQ(removable_media_roots(parse_mountinfo(kMountinfo)),
            (std::vector<fs::path>{"/media/dj/USB STICK", "/mnt/ntfs", "/run/media/dj/B\\ack\tslash"}));
}

TEST(MountedMediaRoots, ReadsTheTableAnewAndGivesNothingWhenItIsMissing) {
  testing::TempDir temp;
  const fs::path table = temp.path() / "mountinfo";
  MountedMediaRoots roots(table);
  // A missing table gives an empty list, and the same object sees the table once it is written.
  EXPECT_TRUE(roots.candidate_roots().empty());
  std::ofstream(table) << kMountinfo;
  EXPECT_EQ(roots.candidate_roots().size(), 3u);
  // The process's own table reads without failing, whatever it holds.
  MountedMediaRoots system_roots;
  for (const fs::path& root : system_roots.candidate_roots()) EXPECT_TRUE(root.is_absolute());
}

}  // namespace
}  // namespace vaskel::platform

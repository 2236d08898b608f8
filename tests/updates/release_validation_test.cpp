// Which release records may be used, which download addresses are official,
// and which releases count as newer than the running program.
#include "updates/release_validation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "updates/release_records.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::updates {
namespace {

using testing::ascii_upper;
using testing::official_installer_url;
using testing::other_architecture_package;
using testing::package_file;

// Feeds release records to validate_update_release and checks either the validated result or the
// exact error message. The release() helper supplies passing defaults for the parts a test leaves
// out, so a test need only spell out the version, address or notes it is about. Some cases hold
// two bad parts on purpose: the message that wins fixes the order of the checks, which is release
// version, running version, address, notes. A success carries two addresses, the record's own text
// and the parsed form meant for the browser, and the tests keep them apart.
const std::string kDomain(kProductDomain);
const std::string kDownload(kDownloadHost);
const std::string kOfficialRefusal =
    "Update download must use an official Vaskel HTTPS installer URL.";

// The parameters put the address before the notes, while the record's fields run version, notes,
// address, availability. Both are strings, so swapping them would still compile and quietly test
// the wrong field.
UpdateRelease release(std::string version, std::string url = official_installer_url(),
                      std::string notes = "Opravy chýb.") {
  return {std::move(version), std::move(notes), std::move(url), false};
}

TEST(ValidateUpdateRelease, AvailableOnlyForAStableReleaseAboveTheRunningOne) {
  struct Case {
    std::string version;
    bool available;
  };
  // Parts compare as numbers: 1.5.10 is above 1.5.4 because 10 > 4, though as text "1.5.1" sorts
  // below "1.5.4". Semantic Versioning ignores build metadata when ranking, but here it breaks a
  // tie: 1.5.4+42 counts as newer than 1.5.4, while 1.5.3+99 stays older because 3 < 4 decides
  // first. A pre-release is not offered however high its number, as 99.0.0-rc.1 shows.
  const Case cases[] = {
      {"1.6.0", true},         {"1.5.5", true},          {"2.0.0", true},
      {"1.5.4", false},        {"1.5.3", false},         {"0.9.9", false},
      {"1.6.0-beta.1", false}, {"99.0.0-rc.1", false},   {"1.5.4-rc.1", false},
      {"1.5.4+42", true},      {"1.5.4-rc.1+42", false}, {"1.5.3+99", false},
      {"1.10.0", true},        {"1.5.10", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The endpoint's own claim is replaced either way.
    for (const bool claimed : {false, true}) {
      UpdateRelease record = release(c.version);
      record.available = claimed;
      const auto validated = validate_update_release(record, "1.5.4");
      ASSERT_TRUE(validated.ok()) << validated.error().message;
      // Comparing the whole record also proves that version, notes and address come back untouched
      // and that only the availability is worked out anew.
      EXPECT_EQ(validated->release, (UpdateRelease{c.version, record.notes, record.download_url,
                                                   c.available}));
    }
  }
}

TEST(ValidateUpdateRelease, RefusesVersionsThatAreNotStrictSemanticVersions) {
  // Blanks around a version are not trimmed, unlike those around an address. Leading zeros are
  // refused in the three main numbers and also in a numeric pre-release part ("1.6.0-01"), and a
  // "-" or "+" must be followed by something.
  const std::string versions[] = {"v1.6.0", "1.6", "1.06.0", "01.6.0", " 1.6.0",
                                  "1.6.0 ", "",     "1.6.0-", "1.6.0+", "1.6.0-01"};
  for (const std::string& version : versions) {
    // The quotes make the empty version and the ones with outer blanks visible in a failure
    // report.
    SCOPED_TRACE("'" + version + "'");
    const auto validated = validate_update_release(release(version), "1.5.4");
    ASSERT_FALSE(validated.ok());
    EXPECT_EQ(validated.error().message, "Invalid release version.");
  }
}

TEST(ValidateUpdateRelease, RefusesAnUnreadableRunningVersionAfterTheReleaseVersion) {
  struct Case {
    std::string version;
    std::string running;
    std::string message;
  };
  // The last case has both versions wrong, and the release version must be the one reported.
  const Case cases[] = {
      {"1.6.0", "1.5", "Invalid application version."},
      {"1.6.0", "", "Invalid application version."},
      {"1.6.0", "v1.5.4", "Invalid application version."},
      {"1.6", "1.5", "Invalid release version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version + " over " + c.running);
    // "no address" would be refused as well, so getting a version message shows that both versions
    // are checked before the address is parsed.
    const auto validated = validate_update_release(release(c.version, "no address"), c.running);
    ASSERT_FALSE(validated.ok());
    EXPECT_EQ(validated.error().message, c.message);
  }
}

TEST(ValidateUpdateRelease, AcceptsOfficialInstallerAddressesAndOpensTheirParsedForm) {
  struct Case {
    std::string url;
    std::string address;  // what the browser will be given
  };
  const Case cases[] = {
      {"https://" + kDomain + "/download/" + package_file(),
       "https://" + kDomain + "/download/" + package_file()},
      {"https://" + kDownload + "/" + package_file(), "https://" + kDownload + "/" + package_file()},
      {"HTTPS://" + ascii_upper(kDownload) + "/v/" + package_file(),
       "https://" + kDownload + "/v/" + package_file()},
      {"https://" + kDomain + ":443/" + package_file(), "https://" + kDomain + "/" + package_file()},
      {"  https://" + kDomain + "/a b/./x/../" + package_file() + "\n",
       "https://" + kDomain + "/a%20b/" + package_file()},
      // A backslash is a path separator to the parser: the host is ours and
      // "@evil.example" only a path segment, which is what gets opened.
      {"https://" + kDomain + "\\@evil.example/" + package_file(),
       "https://" + kDomain + "/@evil.example/" + package_file()},
      {"https://@" + kDomain + "/" + package_file(), "https://" + kDomain + "/" + package_file()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto validated = validate_update_release(release("1.6.0", c.url), "1.5.4");
    ASSERT_TRUE(validated.ok()) << validated.error().message;
    EXPECT_EQ(validated->release.download_url, c.url);  // answered as received
    EXPECT_EQ(validated->download_address, c.address);
  }
}

TEST(ValidateUpdateRelease, RefusesEveryOtherDownloadAddress) {
  // These addresses get the official-installer message, not the one for an unreadable URL. The
  // host must match as a whole, so a longer name, a subdomain or a trailing dot fails. A bare "?"
  // or "#" already counts as a query or fragment. Port 80 is not the default for https and so
  // stays in the address. The file ending is case-sensitive: cutting the last 3 characters of
  // "vaskel_1.6.0_amd64.deb" and adding "Deb" gives a name that fails.
  const std::string refused[] = {
      "http://" + kDomain + "/" + package_file(),
      "https://" + kDomain + "/" + ascii_upper(package_file()),
      "https://" + kDomain + "/" + package_file().substr(0, package_file().size() - 3) + "Deb",
      "https://" + kDomain + "/" + package_file() + "?channel=beta",
      "https://" + kDomain + "/" + package_file() + "?",
      "https://" + kDomain + "/" + package_file() + "#top",
      "https://" + kDomain + "/" + package_file() + "#",
      "https://user@" + kDomain + "/" + package_file(),
      "https://user:secret@" + kDomain + "/" + package_file(),
      "https://:secret@" + kDomain + "/" + package_file(),
      "https://" + kDomain + ":8443/" + package_file(),
      "https://" + kDomain + ":80/" + package_file(),
      "https://" + kDomain + ".evil.example/" + package_file(),
      "https://evil" + kDomain + "/" + package_file(),
      "https://mirror." + kDomain + "/" + package_file(),
      "https://" + kDomain + "./" + package_file(),
      "https://evil.example/" + kDomain + "/" + package_file(),
      "https://" + kDomain + "/Vaskel-1.6.0-setup.exe",  // the Windows installer
      "https://" + kDomain + "/Vaskel-1.6.0.msi",
      "https://" + kDomain + "/" + other_architecture_package(),
      "https://" + kDomain + "/vaskel_1.6.0.deb",
      "https://" + kDomain + "/vaskel_1.6.0_all.deb",
      "https://" + kDomain + "/" + package_file() + "/",
      "https://" + kDomain + "/" + package_file() + ".sig",
      "https://127.0.0.1/" + package_file(),
      "https://[::1]/" + package_file(),
      "ftp://" + kDomain + "/" + package_file(),
      "file:///C:/" + package_file(),
      "javascript:alert(1)//" + package_file(),
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    const auto validated = validate_update_release(release("1.6.0", url), "1.5.4");
    ASSERT_FALSE(validated.ok());
    EXPECT_EQ(validated.error().message, kOfficialRefusal);
  }
}

// The ending comes from the build's architecture; on a PC that is amd64.
TEST(ValidateUpdateRelease, OnAPcTakesTheAmd64PackageAndNoOtherDownload) {
#if !defined(__x86_64__)
  // The skip returns from the test at run time, but the code below is still compiled. On another
  // architecture the expected ending differs, and the amd64 package would be refused.
  GTEST_SKIP() << "not an amd64 build";
#endif
  // The file names below are written out because package_file() is built from kDownloadEnding
  // itself, so a wrong ending there would go unnoticed in tests that use it.
  const std::string folder = "https://" + kDownload + "/releases/";
  const auto accepted =
      validate_update_release(release("1.6.0", folder + "vaskel_1.6.0_amd64.deb"), "1.5.4");
  ASSERT_TRUE(accepted.ok()) << accepted.error().message;
  for (const std::string file : {"Vaskel-1.6.0-setup.exe", "vaskel_1.6.0_arm64.deb",
                                 "vaskel_1.6.0_i386.deb", "vaskel_1.6.0_all.deb"}) {
    SCOPED_TRACE(file);
    const auto refused = validate_update_release(release("1.6.0", folder + file), "1.5.4");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, kOfficialRefusal);
  }
}

TEST(ValidateUpdateRelease, RefusesTextThatIsNoAbsoluteUrl) {
  // These fail before any host or file name is compared, hence the different message. Port 99999
  // is above the highest possible port, 65535. A blank inside the host cannot be repaired, while
  // one inside the path is merely escaped.
  const std::string texts[] = {kDomain + "/" + package_file(), "/" + package_file(), "",
                               "https://", "https://" + kDomain + ":99999/" + package_file(),
                               "https://vas kel.example/" + package_file()};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const auto validated = validate_update_release(release("1.6.0", text), "1.5.4");
    ASSERT_FALSE(validated.ok());
    EXPECT_EQ(validated.error().message, "Invalid update download URL.");
  }
}

TEST(ValidateUpdateRelease, LimitsTheNotesTo32000BytesAfterTheAddress) {
  struct Case {
    std::string name;
    std::string url;
    std::string notes;
    std::string message;  // empty: accepted
  };
  std::string two_byte_notes;
  // "č" takes two bytes in UTF-8, so 16000 of them fill the limit exactly. Adding "!" makes 32001
  // bytes but only 16001 letters, which tells a byte limit from a letter limit.
  for (int i = 0; i < 16000; ++i) two_byte_notes += "č";
  // The last two cases also have notes over the limit, yet the address is what gets reported. Both
  // address errors, unreadable and not official, come before the size check.
  const Case cases[] = {
      {"32000 bytes", official_installer_url(), std::string(32000, 'n'), ""},
      {"32001 bytes", official_installer_url(), std::string(32001, 'n'),
       "Release notes are too large."},
      {"16000 two-byte letters", official_installer_url(), two_byte_notes, ""},
      {"and one more byte", official_installer_url(), two_byte_notes + "!",
       "Release notes are too large."},
      {"bad address first", "no address", std::string(40000, 'n'), "Invalid update download URL."},
      {"foreign address first", "https://evil.example/" + package_file(), std::string(40000, 'n'),
       kOfficialRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto validated = validate_update_release(release("1.6.0", c.url, c.notes), "1.5.4");
    if (c.message.empty()) {
      ASSERT_TRUE(validated.ok()) << validated.error().message;
      // Notes at the limit must come back whole, not shortened.
      EXPECT_EQ(validated->release.notes, c.notes);
    } else {
      ASSERT_FALSE(validated.ok());
      EXPECT_EQ(validated.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace vaskel::updates

// The two update commands against the loopback HTTPS server, and their
// entries in the command table.
#include "updates/update_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "platform/recording_browser.hpp"
#include "support/scoped_environment.hpp"
#include "support/test_host.hpp"
#include "updates/https_test_server.hpp"
#include "updates/release_records.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::updates {
namespace {

using testing::http_response;
using testing::HttpsTestServer;
using testing::official_installer_url;
using testing::package_file;
using testing::release_json;

// Runs the update check and the download command from the HTTPS request to the final answer, with
// a loopback server playing the endpoint and a recording browser noting addresses instead of
// opening them. A test queues its responses first and then calls the command, which fetches, reads
// and validates the record. The check answers with the record, while the download command hands
// the parsed address to the browser only if the release is newer. The last tests look the commands
// up in the command table and invoke them through a host, as opposed to calling the functions
// directly.
const std::string kUnavailable = "Update check is temporarily unavailable. Try again later.";
const std::string kNoNewer = "No newer stable release is available.";
const std::string kOfficialRefusal =
    "Update download must use an official Vaskel HTTPS installer URL.";
const std::string kDomain(kProductDomain);
const std::string kDownload(kDownloadHost);

HttpsTestServer::Response ok(std::string_view body) { return http_response("200 OK", body); }

// An opener that cannot start, as when xdg-open is missing.
class BrokenBrowser final : public platform::BrowserOpener {
 public:
  Result<void> open(const std::string&) override {
    // Counted before failing, so a test can tell an opener that was tried from one that was never
    // reached.
    ++attempts;
    return fail("Failed to execute child process “xdg-open” (No such file or directory)");
  }
  int attempts = 0;
};

TEST(CheckForUpdates, AnswersTheRecordAsReceivedWithItsAvailability) {
  struct Case {
    std::string body;
    std::string answer;
  };
  // An upper-case scheme and an explicit default port would both vanish in parsing, so finding
  // them in the answer proves that the page gets the address as received.
  const std::string odd_url = "HTTPS://" + kDownload + ":443/v/" + package_file();
  const Case cases[] = {
      {release_json("1.6.0", "Nové funkcie", odd_url),
       R"({"version":"1.6.0","notes":"Nové funkcie","downloadUrl":")" + odd_url +
           R"(","available":true})"},
      {release_json("1.5.4", "Aktuálna"),
       R"({"version":"1.5.4","notes":"Aktuálna","downloadUrl":")" + official_installer_url() +
           R"(","available":false})"},
      {release_json("1.7.0-beta.1", "Beta"),
       R"({"version":"1.7.0-beta.1","notes":"Beta","downloadUrl":")" + official_installer_url() +
           R"(","available":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // A new server for each case keeps an unused response from answering the next one.
    HttpsTestServer server;
    server.add_response(ok(c.body));
    const auto release = check_for_updates(server.endpoint(), "1.5.4");
    ASSERT_TRUE(release.ok()) << release.error().message;
    // Comparing text instead of parsed JSON also fixes the order of the fields and the compact
    // layout.
    EXPECT_EQ(compact_json(OrderedJson(*release)), c.answer);
  }
}

TEST(CheckForUpdates, AnswersTheFetchsMessageUnchanged) {
  struct Case {
    HttpsTestServer::Response response;
    std::string message;
  };
  // The cases fail at three successive stages: the HTTP status, reading the body, and validating
  // the record. For a body that is not JSON the command gives a general sentence, not the parser's
  // own error text that read_update_release reports.
  const Case cases[] = {
      {http_response("404 Not Found", ""), "Update information is not available yet."},
      {ok("<html></html>"), "The update server did not return release information."},
      {ok(release_json("1.6.0", "n", "https://evil.example/" + package_file())), kOfficialRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    HttpsTestServer server;
    server.add_response(c.response);
    const auto release = check_for_updates(server.endpoint(), "1.5.4");
    ASSERT_FALSE(release.ok());
    EXPECT_EQ(release.error().message, c.message);
  }
  // Kept out of the table because its entries are HTTP responses, and a refused connection never
  // produces one.
  const auto offline = check_for_updates(testing::refused_endpoint(), "1.5.4");
  ASSERT_FALSE(offline.ok());
  EXPECT_EQ(offline.error().message, kUnavailable);
}

TEST(OpenUpdateDownload, OpensTheParsedAddressOfANewerStableReleaseOnly) {
  struct Case {
    std::string name;
    HttpsTestServer::Response response;
    std::string message;                // empty: success
    std::vector<std::string> opened;
  };
  // In the odd-looking address "v" and ".." cancel out, the blank becomes %20, the scheme is
  // lower-cased and port 443 is dropped; that parsed form is what must be opened. Release 1.5.4+3
  // is opened because its build metadata ranks it above the running 1.5.4. Cases with a message
  // expect an empty list.
  const Case cases[] = {
      {"newer release", ok(release_json("1.6.0")), "", {official_installer_url()}},
      {"newer release at an odd-looking address",
       ok(release_json("1.6.0", "n",
                       "HTTPS://" + kDownload + ":443/v/../Vaskel 1.6.0/" + package_file())),
       "",
       {"https://" + kDownload + "/Vaskel%201.6.0/" + package_file()}},
      {"backslash before an at sign",
       ok(release_json("1.6.0", "n", "https://" + kDomain + "\\@evil.example/" + package_file())),
       "",
       {"https://" + kDomain + "/@evil.example/" + package_file()}},
      {"build metadata on the running version", ok(release_json("1.5.4+3")), "",
       {official_installer_url()}},
      {"the running release", ok(release_json("1.5.4")), kNoNewer, {}},
      {"an older release", ok(release_json("1.2.0")), kNoNewer, {}},
      {"only a pre-release", ok(release_json("1.7.0-beta.1")), kNoNewer, {}},
      {"a newer release on a foreign host",
       ok(release_json("1.6.0", "n", "https://evil.example/" + package_file())), kOfficialRefusal,
       {}},
      {"a newer release over http",
       ok(release_json("1.6.0", "n", "http://" + kDownload + "/" + package_file())),
       kOfficialRefusal,
       {}},
      {"an error status", http_response("503 Service Unavailable", ""),
       "Update information is not available yet.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpsTestServer server;
    server.add_response(c.response);
    platform::RecordingBrowser browser;
    const auto opened = open_update_download(server.endpoint(), "1.5.4", browser);
    if (c.message.empty()) {
      // A plain expectation, so that the list of opened addresses is still compared after a
      // failure. The other branch has to stop, since it goes on to read an error that a success
      // would not have.
      EXPECT_TRUE(opened.ok()) << opened.error().message;
    } else {
      ASSERT_FALSE(opened.ok());
      EXPECT_EQ(opened.error().message, c.message);
    }
    // Checked after success and refusal alike: a success must open exactly one address, and a
    // refusal none.
    EXPECT_EQ(browser.opened(), c.opened);
  }
}

TEST(OpenUpdateDownload, ReportsAnOpenerThatCannotStart) {
  HttpsTestServer server;
  server.add_response(ok(release_json("1.6.0")));
  BrokenBrowser browser;
  const auto opened = open_update_download(server.endpoint(), "1.5.4", browser);
  ASSERT_FALSE(opened.ok());
  // The opener's own reason follows the command's prefix unchanged, so the user can see what could
  // not be started.
  EXPECT_EQ(opened.error().message,
            "Cannot open the update download: Failed to execute child process “xdg-open” (No "
            "such file or directory)");
  // Exactly one attempt shows that the failure came from the opener and that the command does not
  // retry.
  EXPECT_EQ(browser.attempts, 1);
}

TEST(OpenUpdateDownload, OpensNothingWithoutANetwork) {
  platform::RecordingBrowser browser;
  const auto opened = open_update_download(testing::refused_endpoint(), "1.5.4", browser);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, kUnavailable);
  EXPECT_TRUE(browser.opened().empty());
}

TEST(UpdateCommands, ACheckAndADownloadEachFetchAfresh) {
  HttpsTestServer server;
  // Responses are served in the order they were added: the check sees 1.6.0, the download sees
  // 1.5.4. If the download relied on the record from the check, it would open an address here.
  server.add_response(ok(release_json("1.6.0")));
  server.add_response(ok(release_json("1.5.4")));  // withdrawn in between
  const auto checked = check_for_updates(server.endpoint(), "1.5.4");
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  EXPECT_TRUE(checked->available);
  platform::RecordingBrowser browser;
  const auto opened = open_update_download(server.endpoint(), "1.5.4", browser);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, kNoNewer);
  EXPECT_TRUE(browser.opened().empty());
  // Two requests confirm that the second command asked the server again.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(UpdateCommandTable, BothCommandsRunAsTasks) {
  const auto table = app::command_table();
  for (const std::string_view name : {"check_for_updates", "open_update_download"}) {
    SCOPED_TRACE(std::string(name));
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const app::Command& command) { return command.name == name; });
    // Must stop the test here, because the end iterator cannot be dereferenced on the next line.
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->mode, app::CommandMode::Async);
  }
}

// The product's own endpoint, reached through a proxy from the environment
// that refuses every connection: the commands take no arguments, honour the
// proxy variables and answer from their tasks.
TEST(UpdateCommandTable, TheProductsEndpointGoesThroughTheEnvironmentsProxy) {
  const UpdateEndpoint refused = testing::refused_endpoint();
  // Takes what follows the last colon, so earlier colons in the text do no harm: an ending of
  // ":40123" gives "40123".
  const std::string port = refused.connect_to.substr(refused.connect_to.rfind(':') + 1);
  testing::ScopedEnvironment proxy("https_proxy", "http://127.0.0.1:" + port);
  // An exclusion list inherited from the machine, such as "*", could make the client bypass the
  // proxy and contact the real endpoint, so both spellings are cleared.
  testing::ScopedEnvironment no_proxy("no_proxy", std::nullopt);
  testing::ScopedEnvironment no_proxy_upper("NO_PROXY", std::nullopt);
  for (const std::string command : {"check_for_updates", "open_update_download"}) {
    SCOPED_TRACE(command);
    testing::TestHost host;
    // The url argument is there to be ignored: the answer must still be the network failure, with
    // nothing opened.
    const auto answer = host.invoke(command, nlohmann::json{{"url", "https://evil.example/x"}});
    EXPECT_FALSE(answer.resolved);
    // A failed command answers with its message as a JSON string, hence the added quotes. The text
    // has no characters that need escaping.
    EXPECT_EQ(answer.json, "\"" + kUnavailable + "\"");
    EXPECT_TRUE(host.opened_urls().empty());
  }
}

}  // namespace
}  // namespace vaskel::updates

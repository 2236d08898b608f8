// The fetch of the release record against a real HTTPS server on the
// loopback interface: statuses, sizes, certificates, stalls and bodies, each
// with the message the page receives.
#include "updates/release_fetch.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "common/fill.hpp"
#include "updates/https_test_server.hpp"
#include "updates/release_records.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::updates {
namespace {

using namespace std::chrono_literals;
using testing::ascii_upper;
using testing::http_response;
using testing::HttpsTestServer;
using testing::official_installer_url;
using testing::other_architecture_package;
using testing::package_file;
using testing::release_json;
using Response = HttpsTestServer::Response;
using Certificate = HttpsTestServer::Certificate;

const std::string kUnavailable = "Update check is temporarily unavailable. Try again later.";
const std::string kNotAvailableYet = "Update information is not available yet.";
const std::string kInvalidResponse = "Invalid update response.";
const std::string kNoReleaseInformation = "The update server did not return release information.";
const std::string kOfficialRefusal =
    "Update download must use an official Vaskel HTTPS installer URL.";
const std::string kDomain(kProductDomain);

Response ok(std::string_view body) { return http_response("200 OK", body); }

// `body` followed by spaces up to `size` bytes: white space after the value
// keeps it a release record.
std::string padded(std::string body, std::size_t size) {
  body.resize(size, ' ');
  return body;
}

std::string chunked(std::string_view body) {
  std::string chunks;
  constexpr std::size_t kChunk = 4096;
  for (std::size_t at = 0; at < body.size(); at += kChunk) {
    const std::string_view piece = body.substr(at, kChunk);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunks += size;
    chunks += piece;
    chunks += "\r\n";
  }
  return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunks +
         "0\r\n\r\n";
}

UpdateRelease record(std::string version, bool available, std::string notes = "Opravy chýb.",
                     std::string url = official_installer_url()) {
  return {std::move(version), std::move(notes), std::move(url), available};
}

TEST(FetchLatestRelease, AnswersEveryScenarioWithItsRecordOrMessage) {
  const std::string current = release_json("1.5.4");
  const std::string newer = release_json("1.6.0");
  struct Case {
    std::string name;
    std::vector<Response> responses;
    std::optional<UpdateRelease> release;  // none: `message`
    std::string message;
    Certificate certificate = Certificate::kVaskelExample;
    std::string running = "1.5.4";
    std::chrono::milliseconds timeout = 5s;
  };
  const Case cases[] = {
      {"newer release", {ok(newer)}, record("1.6.0", true), ""},
      {"the running release", {ok(current)}, record("1.5.4", false), ""},
      {"older release claiming to be available",
       {ok(R"({"version":"1.5.3","notes":"n","downloadUrl":")" + official_installer_url() +
           R"(","available":true})")},
       record("1.5.3", false, "n"), ""},
      {"pre-release", {ok(release_json("1.7.0-beta.1"))}, record("1.7.0-beta.1", false), ""},
      {"build metadata", {ok(release_json("1.5.4+7"))}, record("1.5.4+7", true), ""},
      {"after an interim head",
       {{"HTTP/1.1 100 Continue\r\n\r\n" + ok(newer).bytes, false}}, record("1.6.0", true), ""},
      {"404", {http_response("404 Not Found", "<h1>Not found</h1>")}, std::nullopt,
       kNotAvailableYet},
      {"503", {http_response("503 Service Unavailable", "")}, std::nullopt, kNotAvailableYet},
      {"400", {http_response("400 Bad Request", newer)}, std::nullopt, kNotAvailableYet},
      {"599", {http_response("599 Whatever", newer)}, std::nullopt, kNotAvailableYet},
      {"an error status before its large declared body",
       {{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100000\r\n\r\n", true}},
       std::nullopt, kNotAvailableYet},
      {"301 is final and its page no record",
       {http_response("301 Moved Permanently", "<a href=\"/elsewhere\">moved</a>",
                      "Location: https://vaskel.example/elsewhere\r\n"),
        ok(newer)},
       std::nullopt, kNoReleaseInformation},
      {"302 is final, its body read as the record",
       {http_response("302 Found", current, "Location: https://vaskel.example/elsewhere\r\n"),
        ok(newer)},
       record("1.5.4", false), ""},
      {"204 without a body", {{"HTTP/1.1 204 No Content\r\n\r\n", false}}, std::nullopt,
       kNoReleaseInformation},
      {"declared 65537 bytes, none sent",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n", true}}, std::nullopt,
       kInvalidResponse},
      {"exactly 65536 bytes", {ok(padded(newer, 65536))}, record("1.6.0", true), ""},
      {"exactly 65536 bytes chunked", {{chunked(padded(newer, 65536)), false}},
       record("1.6.0", true), ""},
      {"65537 bytes declared and sent", {ok(padded(newer, 65537))}, std::nullopt,
       kInvalidResponse},
      {"65537 bytes chunked", {{chunked(padded(newer, 65537)), false}}, std::nullopt,
       kInvalidResponse},
      {"65537 bytes until the connection closes",
       {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + padded(newer, 65537), false}},
       std::nullopt, kInvalidResponse},
      {"no answer before the timeout", {{"", true}}, std::nullopt, kUnavailable,
       Certificate::kVaskelExample, "1.5.4", 300ms},
      {"half a head before the timeout", {{"HTTP/1.1 200 OK\r\nContent-Le", true}}, std::nullopt,
       kUnavailable, Certificate::kVaskelExample, "1.5.4", 300ms},
      {"connection closed without an answer", {{"", false}}, std::nullopt, kUnavailable},
      {"untrusted certificate", {ok(newer)}, std::nullopt, kUnavailable, Certificate::kUntrusted},
      {"certificate of another name", {ok(newer)}, std::nullopt, kUnavailable,
       Certificate::kOtherName},
      {"empty body", {ok("")}, std::nullopt, kNoReleaseInformation},
      {"HTML page", {ok("<!doctype html><html><body>Vaskel</body></html>")}, std::nullopt,
       kNoReleaseInformation},
      {"a second JSON value", {ok(newer + newer)}, std::nullopt, kNoReleaseInformation},
      {"a missing field", {ok(R"({"version":"1.6.0","notes":"n"})")}, std::nullopt,
       kNoReleaseInformation},
      {"a bad release version", {ok(release_json("v1.6.0"))}, std::nullopt,
       "Invalid release version."},
      {"a bad running version", {ok(newer)}, std::nullopt, "Invalid application version.",
       Certificate::kVaskelExample, "1.5"},
      {"no URL", {ok(release_json("1.6.0", "n", package_file()))}, std::nullopt,
       "Invalid update download URL."},
      {"notes too large", {ok(release_json("1.6.0", std::string(32001, 'n')))}, std::nullopt,
       "Release notes are too large."},
      {"a foreign download host",
       {ok(release_json("1.6.0", "n", "https://downloads.example.net/" + package_file()))},
       std::nullopt, kOfficialRefusal},
      {"http", {ok(release_json("1.6.0", "n", "http://" + kDomain + "/" + package_file()))},
       std::nullopt, kOfficialRefusal},
      {"upper-case ending",
       {ok(release_json("1.6.0", "n", "https://" + kDomain + "/" + ascii_upper(package_file())))},
       std::nullopt, kOfficialRefusal},
      {"query",
       {ok(release_json("1.6.0", "n", "https://" + kDomain + "/" + package_file() + "?x=1"))},
       std::nullopt, kOfficialRefusal},
      {"fragment",
       {ok(release_json("1.6.0", "n", "https://" + kDomain + "/" + package_file() + "#x"))},
       std::nullopt, kOfficialRefusal},
      {"user info",
       {ok(release_json("1.6.0", "n", "https://user:pw@" + kDomain + "/" + package_file()))},
       std::nullopt, kOfficialRefusal},
      {"port", {ok(release_json("1.6.0", "n", "https://" + kDomain + ":8443/" + package_file()))},
       std::nullopt, kOfficialRefusal},
      {"look-alike host",
       {ok(release_json("1.6.0", "n", "https://" + kDomain + ".evil.example/" + package_file()))},
       std::nullopt, kOfficialRefusal},
      {"the Windows installer",
       {ok(release_json("1.6.0", "n", "https://" + kDomain + "/Vaskel-1.6.0-setup.exe"))},
       std::nullopt, kOfficialRefusal},
      {"another architecture's package",
       {ok(release_json("1.6.0", "n", "https://" + kDomain + "/" + other_architecture_package()))},
       std::nullopt, kOfficialRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpsTestServer server(c.certificate);
    for (const Response& response : c.responses) server.add_response(response);
    const auto fetched = fetch_latest_release(server.endpoint(c.timeout), c.running);
    if (c.release) {
      ASSERT_TRUE(fetched.ok()) << fetched.error().message;
      EXPECT_EQ(fetched->release, *c.release);
    } else {
      ASSERT_FALSE(fetched.ok());
      EXPECT_EQ(fetched.error().message, c.message);
    }
    // One request each: no redirect followed, no retry.
    const std::size_t expected_requests =
        c.certificate == Certificate::kVaskelExample ? 1 : 0;
    EXPECT_EQ(server.requests().size(), expected_requests);
  }
}

TEST(FetchLatestRelease, SendsOneBareGetOfTheRecord) {
  HttpsTestServer server;
  server.add_response(ok(release_json("1.6.0")));
  ASSERT_TRUE(fetch_latest_release(server.endpoint(), "1.5.4").ok());
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests.front();
  EXPECT_TRUE(head.starts_with("GET /updates/latest.json HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find("\r\nHost: vaskel.example\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("User-Agent"), std::string::npos) << head;
  EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos) << head;
}

TEST(FetchLatestRelease, ABodyThatBreaksOffGivesTheClientsOwnText) {
  const std::string partial = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789";
  {
    SCOPED_TRACE("the connection closes");
    HttpsTestServer server;
    server.add_response({partial, false});
    const auto fetched = fetch_latest_release(server.endpoint(), "1.5.4");
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.error().message, "transfer closed with 90 bytes remaining to read");
  }
  {
    SCOPED_TRACE("the server stalls until the timeout");
    HttpsTestServer server;
    server.add_response({partial, true});
    const auto fetched = fetch_latest_release(server.endpoint(1s), "1.5.4");
    ASSERT_FALSE(fetched.ok());
    const std::string& message = fetched.error().message;
    EXPECT_TRUE(message.starts_with("Operation timed out after ")) << message;
    EXPECT_TRUE(message.ends_with(" with 10 out of 100 bytes received")) << message;
  }
}

TEST(FetchLatestRelease, NoServerListeningIsTemporarilyUnavailable) {
  const auto fetched = fetch_latest_release(testing::refused_endpoint(), "1.5.4");
  ASSERT_FALSE(fetched.ok());
  EXPECT_EQ(fetched.error().message, kUnavailable);
}

TEST(FetchLatestRelease, TwoFetchesInFlightDoNotInteract) {
  HttpsTestServer server;
  // One connection stalls until its timeout while the other is answered.
  server.add_response({"", true});
  server.add_response(ok(release_json("1.6.0")));
  auto first = std::async(std::launch::async,
                          [&] { return fetch_latest_release(server.endpoint(1500ms), "1.5.4"); });
  auto second = std::async(std::launch::async,
                           [&] { return fetch_latest_release(server.endpoint(1500ms), "1.5.4"); });
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_NE(a.ok(), b.ok());
  const auto& answered = a.ok() ? a : b;
  const auto& stalled = a.ok() ? b : a;
  EXPECT_EQ(answered->release, record("1.6.0", true));
  EXPECT_EQ(stalled.error().message, kUnavailable);
}

TEST(OfficialUpdateEndpoint, IsTheRecordOnTheBuildsHostWithTheSystemsTrust) {
  const UpdateEndpoint endpoint = official_update_endpoint();
  EXPECT_EQ(endpoint.url, std::string(kUpdateEndpointUrl));
  EXPECT_TRUE(endpoint.url.starts_with("https://"));
  EXPECT_TRUE(endpoint.url.ends_with("/updates/latest.json"));
  EXPECT_EQ(endpoint.timeout, 10s);
  EXPECT_TRUE(endpoint.ca_file.empty());
  EXPECT_TRUE(endpoint.connect_to.empty());
}

}  // namespace
}  // namespace vaskel::updates

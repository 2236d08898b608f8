#include "updates/release_fetch.hpp"

#include <memory>
#include <optional>

#include <curl/curl.h>

#include "updates/http_client.hpp"
#include "updates/update_release.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::updates {

namespace {

constexpr curl_off_t kMaxBodyBytes = 65536;

constexpr std::string_view kNotAvailableYet = "Update information is not available yet.";
constexpr std::string_view kInvalidResponse = "Invalid update response.";
constexpr std::string_view kNoReleaseInformation =
    "The update server did not return release information.";

struct CurlCleanup {
  const HttpClient* client = nullptr;
  void operator()(CURL* curl) const { client->easy_cleanup(curl); }
};
struct SlistCleanup {
  const HttpClient* client = nullptr;
  void operator()(curl_slist* list) const { client->slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;
using CurlList = std::unique_ptr<curl_slist, SlistCleanup>;

// What the callbacks learn during one transfer.
struct Exchange {
  const HttpClient* client = nullptr;
  CURL* curl = nullptr;
  bool head_complete = false;  // the final response head has arrived
  // Set where a callback stops the transfer: the reason wins over the error
  // that libcurl then reports.
  std::optional<std::string_view> refusal;
  std::string body;
};

// Status and declared size are judged here, at the end of the head, rather
// than with libcurl's own size limit: that one refuses a large error page
// before its status could be told apart.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (exchange.head_complete || (line != "\r\n" && line != "\n")) return length;
  long status = 0;
  exchange.client->easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return length;  // an interim 1xx head; the final one follows
  exchange.head_complete = true;
  if (status >= 400 && status <= 599) {
    exchange.refusal = kNotAvailableYet;
    return 0;
  }
  curl_off_t declared = -1;
  exchange.client->easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
  if (declared > kMaxBodyBytes) {
    exchange.refusal = kInvalidResponse;  // before any of the body is read
    return 0;
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (exchange.body.size() + length > static_cast<std::size_t>(kMaxBodyBytes)) {
    exchange.refusal = kInvalidResponse;
    return 0;
  }
  exchange.body.append(data, length);
  return length;
}

// The client of one fetch: the product's settings and the endpoint's
// connection details. Fails with libcurl's text for an option it refuses.
Result<CurlHandle> make_client(const UpdateEndpoint& endpoint, curl_slist* connect_to,
                               Exchange& exchange, char* errors) {
  const HttpClient& client = *exchange.client;
  CurlHandle curl(client.easy_init(), CurlCleanup{&client});
  if (!curl) return fail("The HTTP client could not be created.");
  CURL* handle = curl.get();
  const CURLcode codes[] = {
      client.easy_setopt(handle, CURLOPT_URL, endpoint.url.c_str()),
      client.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https"),
      client.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L),  // a 3xx answer is final
      client.easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(endpoint.timeout.count())),
      client.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),  // we run on worker threads
      client.easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)),
      client.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L),
      client.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L),
      // A proxy's "200 Connection established" must not pass for the head.
      client.easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L),
      client.easy_setopt(handle, CURLOPT_ERRORBUFFER, errors),
      client.easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header),
      client.easy_setopt(handle, CURLOPT_HEADERDATA, &exchange),
      client.easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body),
      client.easy_setopt(handle, CURLOPT_WRITEDATA, &exchange),
      endpoint.ca_file.empty() ? CURLE_OK
                               : client.easy_setopt(handle, CURLOPT_CAINFO, endpoint.ca_file.c_str()),
      connect_to ? client.easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to) : CURLE_OK,
  };
  for (const CURLcode code : codes) {
    if (code != CURLE_OK) return fail(client.easy_strerror(code));
  }
  exchange.curl = handle;
  return curl;
}

// Steps up to a body of at most 65536 bytes from a response that is not an
// error status.
Result<std::string> fetch_body(const UpdateEndpoint& endpoint) {
  const auto started = start_http_client();
  if (!started) return started.error();
  const HttpClient& client = **started;
  CurlList connect_to(nullptr, SlistCleanup{&client});
  if (!endpoint.connect_to.empty()) {
    connect_to.reset(client.slist_append(nullptr, endpoint.connect_to.c_str()));
    if (!connect_to) return fail("The HTTP client could not be created.");
  }
  Exchange exchange{.client = &client};
  exchange.body.reserve(static_cast<std::size_t>(kMaxBodyBytes));
  char errors[CURL_ERROR_SIZE] = {};
  auto curl = make_client(endpoint, connect_to.get(), exchange, errors);
  if (!curl) return std::move(curl).error();

  const CURLcode code = client.easy_perform(curl->get());
  if (exchange.refusal) return fail(std::string(*exchange.refusal));
  if (code != CURLE_OK) {
    if (!exchange.head_complete) return fail(std::string(kUpdateUnavailableMessage));
    return fail(errors[0] != '\0' ? errors : client.easy_strerror(code));
  }
  return std::move(exchange.body);
}

}  // namespace

UpdateEndpoint official_update_endpoint() { return {.url = std::string(kUpdateEndpointUrl)}; }

Result<ValidatedRelease> fetch_latest_release(const UpdateEndpoint& endpoint,
                                              std::string_view running_version) {
  auto body = fetch_body(endpoint);
  if (!body) return std::move(body).error();
  auto release = read_update_release(*body);
  if (!release) return fail(std::string(kNoReleaseInformation));
  return validate_update_release(std::move(release).value(), running_version);
}

}  // namespace vaskel::updates

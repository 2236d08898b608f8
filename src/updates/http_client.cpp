#include "updates/http_client.hpp"

#include <curl/curl.h>

#include "common/fill.hpp"

namespace vaskel::updates {

Result<void> start_http_client() {
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (started != CURLE_OK) {
    return fail(fill_in("The HTTP client could not start: {}", curl_easy_strerror(started)));
  }
  return {};
}

}  // namespace vaskel::updates

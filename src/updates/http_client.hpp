// The HTTP client library, loaded and started by the first transfer rather
// than linked and started by every program: its TLS, Kerberos, LDAP and SSH
// libraries are pages that each program would map and relocate at its
// start, and their set-up memory that a process which never fetches (an
// import preview, a backup) would hold for its whole life. The package
// depends on the library all the same. Every transfer calls this first,
// and the first call's loading and set-up end before any caller goes on,
// so that no other libcurl call runs beside them on another thread.
#pragma once

#include <curl/curl.h>

#include "common/result.hpp"

namespace vaskel::updates {

// The few functions the transfers call, as the library gives them.
struct HttpClient {
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Fails with the loader's text when the library or one of its functions
// cannot be found, or with libcurl's when its TLS or network layer cannot
// start; every later call gives the same answer. Never undone: the process
// ends with the library loaded and set up.
Result<const HttpClient*> start_http_client();

}  // namespace vaskel::updates

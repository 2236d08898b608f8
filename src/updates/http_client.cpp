/*
 * Opens libcurl at run time, looks up its functions by name into one table, runs the library's
 * global set-up and hands out a pointer to that table. The outcome, table or error text, is kept
 * in one static object, so success and failure alike last as long as the process.
 */
#include "updates/http_client.hpp"

#include <dlfcn.h>

#include <string>

#include "common/fill.hpp"

namespace vaskel::updates {

namespace {

// The library of Debian's libcurl4 package, which the package depends on.
constexpr const char* kLibraryName = "libcurl.so.4";

struct Started {
  HttpClient client{};
  std::string error;  // empty once started
};

// The target's own type drives the cast, so each pointer gets the signature that curl.h declares
// for it. A missing name leaves the target untouched.
template <class Function>
bool take(void* library, const char* name, Function& function, std::string& error) {
  void* const address = dlsym(library, name);
  if (address == nullptr) {
    error = fill_in("The HTTP client could not start: {} has no {}.", kLibraryName, name);
    return false;
  }
  function = reinterpret_cast<Function>(address);
  return true;
}

Started start() {
  Started started;
  void* const library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* const why = dlerror();
    started.error = fill_in("The HTTP client could not start: {}", why != nullptr ? why : kLibraryName);
    return started;
  }
  HttpClient& client = started.client;
  decltype(&::curl_global_init) global_init = nullptr;
  // The chain stops at the first missing name, which is the one reported. easy_strerror has to be
  // resolved before global_init runs, because it words that call's failure.
  if (!take(library, "curl_global_init", global_init, started.error) ||
      !take(library, "curl_easy_strerror", client.easy_strerror, started.error) ||
      !take(library, "curl_easy_init", client.easy_init, started.error) ||
      !take(library, "curl_easy_setopt", client.easy_setopt, started.error) ||
      !take(library, "curl_easy_getinfo", client.easy_getinfo, started.error) ||
      !take(library, "curl_easy_perform", client.easy_perform, started.error) ||
      !take(library, "curl_easy_cleanup", client.easy_cleanup, started.error) ||
      !take(library, "curl_slist_append", client.slist_append, started.error) ||
      !take(library, "curl_slist_free_all", client.slist_free_all, started.error)) {
    return started;
  }
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    started.error = fill_in("The HTTP client could not start: {}", client.easy_strerror(code));
  }
  return started;
}

}  // namespace

Result<const HttpClient*> start_http_client() {
  // Concurrent first callers wait here until start() returns, and static storage keeps the
  // returned pointer valid.
  static const Started started = start();
  if (!started.error.empty()) return fail(started.error);
  return &started.client;
}

}  // namespace vaskel::updates

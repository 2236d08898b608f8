// A loopback HTTPS server for the update-check tests. It listens on a free
// port of 127.0.0.1 under a certificate for vaskel.example (or a wrong or
// untrusted one), answers each connection with the next scripted response,
// and records the request heads it received. The client reaches it with the
// product-shaped address through libcurl's connect-to, so the server name,
// SNI and the certificate check stay real.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "updates/release_fetch.hpp"

namespace vaskel::testing {

class HttpsTestServer {
 public:
  enum class Certificate {
    kVaskelExample,  // vaskel.example, signed by the test CA
    kOtherName,      // other.example, signed by the test CA
    kUntrusted,      // vaskel.example, self-signed
  };

  struct Response {
    std::string bytes;  // sent as they stand once the request head has been read
    // Afterwards the connection stays open and silent until the client
    // leaves: a server that stalls.
    bool hold_open = false;
  };

  explicit HttpsTestServer(Certificate certificate = Certificate::kVaskelExample);
  // Stops listening and joins every thread. The clients must be gone: every
  // fetch has ended by then.
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // Responses go to connections in order; a connection beyond the script
  // gets a 500.
  void add_response(Response response);
  // The request heads received so far, in order, each up to its blank line.
  std::vector<std::string> requests() const;

  std::uint16_t port() const { return port_; }
  // The product's endpoint address, reached at this server.
  updates::UpdateEndpoint endpoint(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  void accept_connections();
  void serve(int socket);
  // Sends the next scripted response to the request `head`.
  void answer(SSL* ssl, int socket, std::string head);

  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};  // written once by the destructor
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::deque<Response> script_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;  // added by the accept thread only
  std::thread acceptor_;
};

// "HTTP/1.1 {status}" with Content-Length, "Connection: close", the extra
// header lines ("Name: value\r\n" each) and the body.
HttpsTestServer::Response http_response(std::string_view status, std::string_view body,
                                        std::string_view extra_headers = "");

// The test CA that endpoints of the server trust.
std::string test_ca_file();

// A loopback endpoint where nothing listens: every connection is refused.
updates::UpdateEndpoint refused_endpoint();

}  // namespace vaskel::testing

#include "updates/https_test_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <openssl/err.h>

#include "common/fill.hpp"

namespace vaskel::testing {

namespace {

const std::string kCertificateFolder = VASKEL_TEST_CERT_DIR;

std::string certificate_name(HttpsTestServer::Certificate certificate) {
  switch (certificate) {
    case HttpsTestServer::Certificate::kVaskelExample: return "vaskel-example";
    case HttpsTestServer::Certificate::kOtherName: return "other-name";
    case HttpsTestServer::Certificate::kUntrusted: return "untrusted";
  }
  return "";
}

[[noreturn]] void fail_setup(const std::string& what) {
  throw std::runtime_error("test HTTPS server: " + what + ": " + std::strerror(errno));
}

// A listening socket on 127.0.0.1 at a port the system picks.
int listen_on_loopback(std::uint16_t& port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) fail_setup("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket, 16) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket);
    fail_setup("listen");
  }
  port = ntohs(address.sin_port);
  return socket;
}

// Waits until `socket` is readable (data or the client's close) or the
// server stops.
void wait_for_client_or_stop(int socket, int stop) {
  pollfd watched[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
  while (poll(watched, 2, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

HttpsTestServer::HttpsTestServer(Certificate certificate) {
  context_ = SSL_CTX_new(TLS_server_method());
  if (!context_) throw std::runtime_error("test HTTPS server: SSL_CTX_new failed");
  const std::string base = kCertificateFolder + "/" + certificate_name(certificate);
  if (SSL_CTX_use_certificate_chain_file(context_, (base + ".pem").c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context_, (base + "-key.pem").c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(context_) != 1) {
    SSL_CTX_free(context_);
    throw std::runtime_error("test HTTPS server: cannot load " + base + ".pem");
  }
  listener_ = listen_on_loopback(port_);
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) fail_setup("pipe");
  acceptor_ = std::thread([this] { accept_connections(); });
}

HttpsTestServer::~HttpsTestServer() {
  const char stop = 's';
  if (write(stop_pipe_[1], &stop, 1) != 1) std::terminate();  // the threads would never end
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
  SSL_CTX_free(context_);
}

void HttpsTestServer::add_response(Response response) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(response));
}

std::vector<std::string> HttpsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

updates::UpdateEndpoint HttpsTestServer::endpoint(std::chrono::milliseconds timeout) const {
  return {.url = "https://vaskel.example/updates/latest.json",
          .timeout = timeout,
          .ca_file = test_ca_file(),
          .connect_to = fill_in("vaskel.example:443:127.0.0.1:{}", port_)};
}

void HttpsTestServer::accept_connections() {
  pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, socket] { serve(socket); });
  }
}

void HttpsTestServer::serve(int socket) {
  // A client that leaves early makes our writes fail with EPIPE; the signal
  // would end the whole test program. Blocked here, it stays pending on
  // this thread and is never delivered.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  // A client that connects and then says nothing cannot hold the thread
  // for ever.
  const timeval limit{10, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, socket);
  // A client that refuses the certificate leaves without a request: it
  // gets no scripted response and counts as no request.
  if (SSL_accept(ssl) == 1) {
    std::string head;
    char buffer[4096];
    std::size_t end = std::string::npos;
    while ((end = head.find("\r\n\r\n")) == std::string::npos) {
      const int read = SSL_read(ssl, buffer, sizeof buffer);
      if (read <= 0) break;
      head.append(buffer, static_cast<std::size_t>(read));
    }
    if (end != std::string::npos) answer(ssl, socket, head.substr(0, end + 4));
  }
  ERR_clear_error();  // OpenSSL's error queue is per thread; leave this one clean
  SSL_free(ssl);
  ::close(socket);
}

void HttpsTestServer::answer(SSL* ssl, int socket, std::string head) {
  Response response{http_response("500 No Scripted Response", "").bytes, false};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(head));
    if (!script_.empty()) {
      response = std::move(script_.front());
      script_.pop_front();
    }
  }
  if (!response.bytes.empty()) {
    SSL_write(ssl, response.bytes.data(), static_cast<int>(response.bytes.size()));
  }
  if (response.hold_open) wait_for_client_or_stop(socket, stop_pipe_[0]);
  SSL_shutdown(ssl);
}

HttpsTestServer::Response http_response(std::string_view status, std::string_view body,
                                        std::string_view extra_headers) {
  return {fill_in("HTTP/1.1 {}\r\nContent-Length: {}\r\nConnection: close\r\n{}\r\n{}", status,
                  body.size(), extra_headers, body),
          false};
}

std::string test_ca_file() { return kCertificateFolder + "/test-ca.pem"; }

updates::UpdateEndpoint refused_endpoint() {
  std::uint16_t port = 0;
  const int socket = listen_on_loopback(port);
  ::close(socket);  // nothing listens there any more
  return {.url = "https://vaskel.example/updates/latest.json",
          .timeout = std::chrono::seconds(5),
          .ca_file = test_ca_file(),
          .connect_to = fill_in("vaskel.example:443:127.0.0.1:{}", port)};
}

}  // namespace vaskel::testing

/*
 * Serves the web player's pages over HTTPS and puts a CONNECT proxy in front of them. A connection
 * to the proxy first gets a Tunnel, which collects the request head; open_tunnel then checks the
 * target, connects to the server and joins the two by a pair of splices, one for each direction.
 * TLS passes through the tunnel unopened, so the proxy learns only hosts and ports while
 * on_request sees the paths. The callbacks run on the main loop, which must turn for anything to
 * be answered.
 */
#include "shell/web_player_stand_in.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "common/file_io.hpp"

namespace vaskel::testing {

namespace {

constexpr const char* kWebPlayerHost = "open.spotify.com";

std::string read_or_fail(const std::string& path) {
  auto bytes = read_file_bytes(path);
  // An unreadable file fails the running test but yields an empty string, so construction goes on.
  if (!bytes) ADD_FAILURE() << path << ": " << bytes.error().message;
  return bytes ? *bytes : std::string();
}

// Ends both sides of a tunnel; the splice still waiting on the other
// direction then sees the end of its stream and finishes too.
void shut_down(GIOStream* stream) {
  // Ends reading and writing on the socket but drops no reference. Both splices and the destructor
  // may therefore call it on the same connection; errors of a repeated call are ignored.
  g_socket_shutdown(g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream)), TRUE, TRUE, nullptr);
}

// One direction of a tunnel; owns a reference to both connections and
// nothing of the stand-in, so it may finish after the stand-in is gone.
struct Splice {
  GIOStream* from;
  GIOStream* to;
};

void on_spliced(GObject* output, GAsyncResult* result, gpointer data) {
  auto* splice = static_cast<Splice*>(data);
  // Finishes the operation without looking at its outcome: a failed copy ends the tunnel just as a
  // finished one does.
  g_output_stream_splice_finish(G_OUTPUT_STREAM(output), result, nullptr);
  shut_down(splice->from);
  shut_down(splice->to);
  g_object_unref(splice->from);
  g_object_unref(splice->to);
  delete splice;
}

void splice(GIOStream* from, GIOStream* to) {
  // Each direction takes its own references, since on_proxy_head releases the tunnel's as soon as
  // open_tunnel returns.
  auto* direction = new Splice{G_IO_STREAM(g_object_ref(from)), G_IO_STREAM(g_object_ref(to))};
  // No cancellable is passed: a splice ends when its source ends or when a socket is shut down,
  // not through cancel_.
  g_output_stream_splice_async(g_io_stream_get_output_stream(to), g_io_stream_get_input_stream(from),
                               G_OUTPUT_STREAM_SPLICE_NONE, G_PRIORITY_DEFAULT, nullptr, on_spliced,
                               direction);
}

void write_all(GIOStream* stream, const std::string& text) {
  g_output_stream_write_all(g_io_stream_get_output_stream(stream), text.data(), text.size(), nullptr,
                            nullptr, nullptr);
}

}  // namespace

// A proxy connection until its request head has been read.
struct WebPlayerStandIn::Tunnel {
  // May be used only while `cancel` is not cancelled; afterwards it can point to a destroyed
  // object.
  WebPlayerStandIn* owner;
  GIOStream* client;
  GCancellable* cancel;  // the stand-in's, cancelled when it goes
  // Also the limit for a request head: one that has not ended after 8192 bytes is dropped without
  // an answer.
  char buffer[8192];
  gsize length = 0;
};

WebPlayerStandIn::WebPlayerStandIn()
    : certificate_pem_(read_or_fail(VASKEL_TEST_WEB_PLAYER_CERT_DIR "/web-player.pem")),
      page_template_(read_or_fail(VASKEL_WEB_PLAYER_PAGE)) {
  GError* error = nullptr;
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files(VASKEL_TEST_WEB_PLAYER_CERT_DIR "/web-player.pem",
                                       VASKEL_TEST_WEB_PLAYER_CERT_DIR "/web-player-key.pem", &error);
  if (certificate == nullptr) {
    ADD_FAILURE() << "the test certificate: " << error->message;
    g_error_free(error);
    return;
  }
  server_ = soup_server_new("tls-certificate", certificate, nullptr);
  g_object_unref(certificate);
  // A null path registers the handler for all paths, so on_request tells them apart itself.
  soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
  // Port 0 lets the system pick a free port, which is read back from the server's address below.
  // Tests running at the same time thus do not compete for one number.
  if (!soup_server_listen_local(server_, 0,
                                static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY |
                                                                     SOUP_SERVER_LISTEN_HTTPS),
                                &error)) {
    ADD_FAILURE() << "the web player's stand-in cannot listen: " << error->message;
    g_error_free(error);
    return;
  }
  GSList* uris = soup_server_get_uris(server_);
  server_port_ = static_cast<guint16>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  // The list and the addresses in it belong to the caller, so both are freed.
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  proxy_ = g_socket_service_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  // `bound` receives the address actually taken, with the port the system chose in place of 0.
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(proxy_), any_port, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error)) {
    ADD_FAILURE() << "the proxy cannot listen: " << error->message;
    g_error_free(error);
  } else {
    proxy_port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
  }
  g_object_unref(any_port);
  g_object_unref(loopback);
  // Connections are handed out only while the main loop turns, so the handler and cancel_, which
  // it takes a reference to, are both in place before the first one.
  g_signal_connect(proxy_, "incoming", G_CALLBACK(on_proxy_connection), this);
  cancel_ = g_cancellable_new();
}

WebPlayerStandIn::~WebPlayerStandIn() {
  // Members may be null here when the constructor returned early. Cancelling comes first, so that
  // a head read finishing later on the main loop sees it and leaves this object alone.
  if (cancel_ != nullptr) {
    g_cancellable_cancel(cancel_);
    g_object_unref(cancel_);
  }
  // The shutdown wakes the splices still waiting; they finish on a later turn of the main loop
  // with their own references.
  for (GIOStream* connection : connections_) {
    shut_down(connection);
    g_object_unref(connection);
  }
  if (proxy_ != nullptr) {
    // Disconnected before the service is stopped, so no later connection can call back with this
    // object.
    g_signal_handlers_disconnect_by_data(proxy_, this);
    g_socket_service_stop(proxy_);
    g_socket_listener_close(G_SOCKET_LISTENER(proxy_));
    g_object_unref(proxy_);
  }
  if (server_ != nullptr) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
}

void WebPlayerStandIn::add_playlist(const std::string& id, const std::string& settings) {
  // Adding the same id again replaces its settings.
  playlists_[id] = settings;
}

shell::CaptureNetwork WebPlayerStandIn::network() const {
  return shell::CaptureNetwork{"http://127.0.0.1:" + std::to_string(proxy_port_), certificate_pem_,
                               kWebPlayerHost};
}

void WebPlayerStandIn::on_request(SoupServer*, SoupServerMessage* message, const char* path,
                                  GHashTable*, gpointer self) {
  auto& stand_in = *static_cast<WebPlayerStandIn*>(self);
  // Recorded before anything is decided, so paths answered with 404 are listed too.
  stand_in.requested_.emplace_back(path);
  const std::string_view requested(path);
  // The capture view keeps a disk cache in its data folder; every capture
  // must ask again for what it shows.
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-store");
  if (requested == "/redirect-away") {
    soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, "https://example.net/away");
    return;
  }
  if (requested == "/download") {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // The text is a literal that outlives the response, so it need not be copied; 5 is its length.
    soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_STATIC, "bytes", 5);
    return;
  }
  if (requested == "/frame") {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, "<p>frame</p>", 12);
    return;
  }
  if (requested.starts_with("/report/")) {
    soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }
  constexpr std::string_view kPlaylist = "/playlist/";
  // "/playlist/abc" looks up "abc". An unknown id and a path of any other kind both end at the 404
  // below.
  const auto found = requested.starts_with(kPlaylist)
                         ? stand_in.playlists_.find(std::string(requested.substr(kPlaylist.size())))
                         : stand_in.playlists_.end();
  if (found == stand_in.playlists_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  // "<" escaped, so no text of the settings can end the script element.
  std::string settings;
  for (char c : found->second) settings += c == '<' ? std::string("\\u003c") : std::string(1, c);
  std::string page = stand_in.page_template_;
  const auto slot = page.find("/*FIXTURE*/");
  // Only the first marker is replaced; a template without one is served as it is.
  if (slot != std::string::npos) page.replace(slot, std::strlen("/*FIXTURE*/"), settings);
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  // The page is a local string, so the response must take a copy.
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(),
                                   page.size());
}

gboolean WebPlayerStandIn::on_proxy_connection(GSocketService*, GSocketConnection* connection, GObject*,
                                               gpointer self) {
  auto& stand_in = *static_cast<WebPlayerStandIn*>(self);
  // Two references are taken: the tunnel's, released once the head is dealt with, and the one in
  // connections_, held until the destructor.
  auto* tunnel = new Tunnel{&stand_in, G_IO_STREAM(g_object_ref(connection)),
                            G_CANCELLABLE(g_object_ref(stand_in.cancel_)), {}, 0};
  stand_in.connections_.push_back(G_IO_STREAM(g_object_ref(connection)));
  stand_in.read_proxy_head(tunnel);
  return TRUE;
}

void WebPlayerStandIn::read_proxy_head(Tunnel* tunnel) {
  // Appends behind what has already arrived, so a head may come in pieces: after 100 bytes the
  // next read has room for 8092.
  g_input_stream_read_async(g_io_stream_get_input_stream(tunnel->client), tunnel->buffer + tunnel->length,
                            sizeof tunnel->buffer - tunnel->length, G_PRIORITY_DEFAULT, tunnel->cancel,
                            on_proxy_head, tunnel);
}

void WebPlayerStandIn::on_proxy_head(GObject* stream, GAsyncResult* result, gpointer data) {
  auto* tunnel = static_cast<Tunnel*>(data);
  // 0 means the client closed the connection, a negative value an error or a cancelled read; both
  // lead to the clean-up below.
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
  // Once cancelled, the stand-in may be gone: nothing of it is touched.
  if (read > 0 && !g_cancellable_is_cancelled(tunnel->cancel)) {
    tunnel->length += static_cast<gsize>(read);
    const std::string head(tunnel->buffer, tunnel->length);
    if (head.find("\r\n\r\n") != std::string::npos) {
      tunnel->owner->open_tunnel(tunnel, head);
    } else if (tunnel->length < sizeof tunnel->buffer) {
      tunnel->owner->read_proxy_head(tunnel);
      // The tunnel lives on for the next read; every other way through this function frees it.
      return;
    }
  }
  g_object_unref(tunnel->client);
  g_object_unref(tunnel->cancel);
  delete tunnel;
}

void WebPlayerStandIn::open_tunnel(Tunnel* tunnel, const std::string& head) {
  std::string line = head.substr(0, head.find("\r\n"));
  // "CONNECT open.spotify.com:443 HTTP/1.1" becomes "CONNECT open.spotify.com:443", the form that
  // is recorded and compared.
  if (const auto version = line.rfind(" HTTP/"); version != std::string::npos) line.resize(version);
  // Added before the check, so refused targets are recorded as well.
  proxied_.push_back(line);
  // The whole line must match, so another port or method is refused even for these hosts.
  const bool served = line == "CONNECT open.spotify.com:443" ||
                      line == "CONNECT www.open.spotify.com:443" ||
                      line == std::string("CONNECT ") + kSecondSiteHost + ":443";
  if (!served) {
    write_all(tunnel->client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    shut_down(tunnel->client);
    return;
  }
  GSocketClient* client = g_socket_client_new();
  // This blocks the thread the server itself runs on, yet it returns: the system completes the
  // connection before the server accepts it. All the hosts allowed above lead to this one server.
  GSocketConnection* server =
      g_socket_client_connect_to_host(client, "127.0.0.1", server_port_, nullptr, nullptr);
  g_object_unref(client);
  if (server == nullptr) {
    write_all(tunnel->client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    shut_down(tunnel->client);
    return;
  }
  // connections_ takes over the reference the connect call returned, so it is not released here.
  connections_.push_back(G_IO_STREAM(server));
  // Written in full before the splices start, as the client must read this reply ahead of any byte
  // from the server.
  write_all(tunnel->client, "HTTP/1.1 200 Connection established\r\n\r\n");
  splice(tunnel->client, G_IO_STREAM(server));
  splice(G_IO_STREAM(server), tunnel->client);
}

}  // namespace vaskel::testing

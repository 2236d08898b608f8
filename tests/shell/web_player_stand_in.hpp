// A loopback stand-in for the Spotify web player, for the capture window's
// tests: an HTTPS server with the test certificate for open.spotify.com
// behind an HTTP proxy. The capture view is pointed at the proxy (only the
// tests do that), so it reaches the real address, https://open.spotify.com,
// with TLS checked as ever, and every request the view makes anywhere is
// seen. The proxy tunnels to the web player's host and to one second site
// only. Everything runs on the GLib main loop of the test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <libsoup/soup.h>

#include "shell/capture_windows.hpp"

namespace vaskel::testing {

// A second site the proxy serves from the same loopback server, for the
// frames of other hosts a playlist page may hold.
inline constexpr const char* kSecondSiteHost = "frames.vaskel.test";

class WebPlayerStandIn {
 public:
  WebPlayerStandIn();
  ~WebPlayerStandIn();
  WebPlayerStandIn(const WebPlayerStandIn&) = delete;
  WebPlayerStandIn& operator=(const WebPlayerStandIn&) = delete;

  // The page served at /playlist/`id`: the stand-in playlist page of the
  // page's browser tests with `settings` (its fixture settings, JSON).
  // Besides, /redirect-away redirects to another site, /download answers
  // bytes to save, /frame a small page for a frame, and /report/… (the
  // page's reports) answers nothing.
  void add_playlist(const std::string& id, const std::string& settings);

  // How the capture view gets here.
  shell::CaptureNetwork network() const;

  // What reached the proxy, in order: "CONNECT host:port" for a tunnel
  // (made to port 443 of the web player's host and of the second site,
  // refused elsewhere), "GET http://…" for a plain request (refused).
  const std::vector<std::string>& proxied() const { return proxied_; }
  // The paths requested of the web player, in order.
  const std::vector<std::string>& requested() const { return requested_; }

 private:
  static void on_request(SoupServer* server, SoupServerMessage* message, const char* path,
                         GHashTable* query, gpointer self);
  static gboolean on_proxy_connection(GSocketService* service, GSocketConnection* connection,
                                      GObject* source, gpointer self);

  struct Tunnel;
  void read_proxy_head(Tunnel* tunnel);
  static void on_proxy_head(GObject* stream, GAsyncResult* result, gpointer tunnel);
  void open_tunnel(Tunnel* tunnel, const std::string& head);

  SoupServer* server_ = nullptr;
  GSocketService* proxy_ = nullptr;
  guint16 server_port_ = 0;
  guint16 proxy_port_ = 0;
  std::string certificate_pem_;
  std::string page_template_;
  std::map<std::string, std::string> playlists_;
  std::vector<std::string> proxied_;
  std::vector<std::string> requested_;
  std::vector<GIOStream*> connections_;  // both ends of every tunnel, closed at the end
  GCancellable* cancel_ = nullptr;        // of the proxy's pending reads
};

}  // namespace vaskel::testing

#include "tools/dev_bridge.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/random.h>

#include <libsoup/soup.h>

#include "app/page_bridge.hpp"
#include "app/page_wire.hpp"
#include "common/bounded_json.hpp"
#include "common/json.hpp"
#include "app/process_setup.hpp"
#include "common/text.hpp"
#include "platform/drive_roots.hpp"
#include "platform/recording_browser.hpp"
#include "platform/scripted_dialogs.hpp"
#include "platform/user_folders.hpp"
#include "shell/app_context.hpp"
#include "shell/asset_request.hpp"
#include "shell/main_loop.hpp"
#include "shell/taken_bytes.hpp"
#include "tools/transcript_capture_windows.hpp"
#include "tools/update_stub.hpp"

namespace vaskel::tools {

namespace {

using nlohmann::json;

constexpr std::string_view kTokenParameter = "token";
constexpr std::string_view kTokenHeader = "X-Vaskel-Token";
constexpr std::string_view kTokenCookie = "vaskel_bridge_token";
constexpr std::string_view kLongMessagePath = "/__ipc/message/";

// 128 random bits in hexadecimal; none when the system gives no randomness.
std::optional<std::string> random_token() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  std::string token;
  for (const unsigned char byte : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    token += kDigits[byte >> 4];
    token += kDigits[byte & 0xF];
  }
  return token;
}

// Compares in time that does not depend on where the texts differ.
bool same_token(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

// The value of cookie `name` in a Cookie header, or none.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t end = std::min(header.find(';'), header.size());
    std::string_view pair = header.substr(0, end);
    header.remove_prefix(std::min(end + 1, header.size()));
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

// A down message at least this long goes as the body of a request of its
// own: the browser reads such a body several times faster than one event
// of a stream, and an event of megabytes holds up the page's next task
// long after it was handled.
constexpr std::size_t kLongMessageBytes = 64 * 1024;

// One page's event stream: the response of its GET /__ipc/stream, kept
// open. Messages for a page whose stream has ended are dropped. A long
// message is kept under its number, which the stream's "long" event
// carries in its place, until the page asks for it.
class EventStream final : public app::PageTransport {
 public:
  ~EventStream() override { close(); }

  void open(SoupServerMessage* message) {
    close();
    message_ = SOUP_SERVER_MESSAGE(g_object_ref(message));
    g_signal_connect(message_, "finished", G_CALLBACK(on_finished), this);
  }

  void post(std::function<void()> task) override { shell::post_main(std::move(task)); }

  void deliver(std::string message) override {
    if (message.size() < kLongMessageBytes) return write("data: " + message + "\n\n");
    if (message_ == nullptr) return;
    const std::uint64_t number = ++long_messages_sent_;
    long_messages_.emplace(number, std::move(message));
    write("event: long\ndata: " + std::to_string(number) + "\n\n");
  }

  // The long message `number`, given once; none when there is no such
  // message or it was given already.
  std::optional<std::string> take_long_message(std::uint64_t number) {
    auto kept = long_messages_.extract(number);
    if (kept.empty()) return std::nullopt;
    return std::move(kept.mapped());
  }

  // One frame of the stream; main thread.
  void write(const std::string& frame) {
    if (message_ == nullptr) return;
    soup_message_body_append(soup_server_message_get_response_body(message_), SOUP_MEMORY_COPY,
                             frame.data(), frame.size());
    soup_server_message_unpause(message_);
  }

 private:
  static void on_finished(SoupServerMessage*, gpointer self) {
    static_cast<EventStream*>(self)->close();
  }

  void close() {
    long_messages_.clear();
    if (message_ == nullptr) return;
    g_signal_handlers_disconnect_by_data(message_, this);
    g_object_unref(message_);
    message_ = nullptr;
  }

  SoupServerMessage* message_ = nullptr;
  std::uint64_t long_messages_sent_ = 0;
  std::map<std::uint64_t, std::string> long_messages_;
};

class DevBridge;

// Events go to every page that has connected. A Spotify capture replays
// the title transcripts that the test gives.
class BridgeApp final : public app::AppHandle {
 public:
  explicit BridgeApp(DevBridge& bridge) : bridge_(bridge) {}
  std::optional<std::filesystem::path> data_folder() const override {
    return platform::application_data_folder(identifier);
  }
  void emit(std::string_view event, std::string payload_json) override;
  spotify::CaptureWindows* capture_windows() override { return &capture; }

  std::string identifier;
  TranscriptCaptureWindows capture;

 private:
  DevBridge& bridge_;
};

class DevBridge {
 public:
  DevBridge(shell::ApplicationContext context, std::span<const app::Command> table,
            std::vector<std::filesystem::path> media_roots, std::string token)
      : context_(std::move(context)),
        table_(table),
        app_(*this),
        drive_roots_(std::move(media_roots)),
        token_(std::move(token)) {
    app_.identifier = context_.configuration.identifier;
  }

  ~DevBridge() {
    if (server_ != nullptr) g_object_unref(server_);
    if (loop_ != nullptr) g_main_loop_unref(loop_);
  }

  bool listen() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      std::cerr << "vaskel-dev-bridge: cannot listen on 127.0.0.1: " << error->message << '\n';
      g_error_free(error);
      return false;
    }
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    origin_ = "http://127.0.0.1:" + std::to_string(port_);
    return true;
  }

  void run() {
    loop_ = g_main_loop_new(nullptr, FALSE);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin,
                   this);
    g_io_channel_unref(input);
    // The address the browser opens carries the run's token.
    std::cout << "LISTENING " << origin_ << "/?" << kTokenParameter << "=" << token_ << std::endl;
    g_main_loop_run(loop_);
  }

  void emit_to_all(const std::string& message) {
    for (auto& [id, client] : clients_) client->bridge.send(message);
  }

 private:
  struct Client {
    Client(DevBridge& owner)
        : bridge(owner.table_, owner.workers_, stream,
                 {owner.app_, owner.dialogs_, owner.browser_, owner.drive_roots_}) {}
    EventStream stream;
    app::PageBridge bridge;
  };

  static gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer self) {
    gchar buffer[256];
    gsize read = 0;
    const GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
      g_main_loop_quit(static_cast<DevBridge*>(self)->loop_);
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }

  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer self) {
    static_cast<DevBridge*>(self)->handle(message, path);
  }

  static const char* header(SoupServerMessage* message, const char* name) {
    return soup_message_headers_get_one(soup_server_message_get_request_headers(message), name);
  }

  static std::string request_body(SoupServerMessage* message) {
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data == nullptr ? "" : data, size);
    g_bytes_unref(bytes);
    return text;
  }

  static void respond(SoupServerMessage* message, guint status, const std::string& content_type = "",
                      const std::string& body = "") {
    soup_server_message_set_status(message, status, nullptr);
    if (!content_type.empty()) {
      soup_server_message_set_response(message, content_type.c_str(), SOUP_MEMORY_COPY,
                                       body.data(), body.size());
    }
  }

  // A request taken, with nothing to answer. Not 204: this libsoup closes
  // the connection after one, and a client that reuses the connection
  // meanwhile loses its next request.
  static void acknowledge(SoupServerMessage* message) { respond(message, SOUP_STATUS_OK); }

  static void respond_json(SoupServerMessage* message, const OrderedJson& value) {
    respond(message, SOUP_STATUS_OK, "application/json", compact_json(value));
  }

  // Only the page of this server's own origin, reached by its loopback
  // name, may use it: a foreign Host (DNS rebinding) or Origin (another
  // site in the same browser) is refused.
  bool is_own_request(SoupServerMessage* message) const {
    const char* host = header(message, "Host");
    const char* origin = header(message, "Origin");
    return host != nullptr && host == origin_.substr(std::string("http://").size()) &&
           (origin == nullptr || origin == origin_);
  }

  // Any local process can reach the port, so every request must show the
  // token printed at the start: the tests' own requests in a header, the
  // page's first load in the query of its address, and the page's later
  // requests in the cookie that load sets.
  bool carries_token(SoupServerMessage* message) const {
    if (const char* given = header(message, kTokenHeader.data())) return same_token(given, token_);
    if (const char* cookies = header(message, "Cookie")) {
      if (const auto given = cookie_value(cookies, kTokenCookie)) return same_token(*given, token_);
    }
    return query_token_matches(message);
  }

  bool query_token_matches(SoupServerMessage* message) const {
    const char* query = g_uri_get_query(soup_server_message_get_uri(message));
    if (query == nullptr) return false;
    GHashTable* parameters = soup_form_decode(query);
    const auto* given =
        static_cast<const char*>(g_hash_table_lookup(parameters, kTokenParameter.data()));
    const bool matches = given != nullptr && same_token(given, token_);
    g_hash_table_unref(parameters);
    return matches;
  }

  void set_token_cookie(SoupServerMessage* message) const {
    const std::string cookie =
        std::string(kTokenCookie) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                cookie.c_str());
  }

  void handle(SoupServerMessage* message, const std::string& path) {
    if (!is_own_request(message) || !carries_token(message)) {
      return respond(message, SOUP_STATUS_FORBIDDEN);
    }
    const std::string method = soup_server_message_get_method(message);
    if (method == "POST") return handle_post(message, path);
    if (method != "GET" && method != "HEAD") return respond(message, SOUP_STATUS_METHOD_NOT_ALLOWED);
    if (path == "/__ipc/stream") return open_stream(message);
    if (path.starts_with(kLongMessagePath)) return give_long_message(message, path.substr(kLongMessagePath.size()));
    if (path == "/__test/calls") return respond_json(message, calls_);
    if (path == "/__test/dialogs") return respond_json(message, shown_dialogs());
    if (path == "/__test/opened-urls") return respond_json(message, browser_.opened());
    if (path == "/__test/capture-windows") return respond_json(message, capture_windows());
    if (query_token_matches(message)) set_token_cookie(message);
    serve_asset(message);
  }

  void handle_post(SoupServerMessage* message, const std::string& path) {
    if (path == "/__ipc/call") return take_call(message);
    const auto parsed = parse_bounded_json(request_body(message));
    if (!parsed) return respond(message, SOUP_STATUS_BAD_REQUEST, "text/plain", parsed.error().message);
    const json& body = *parsed;
    if (path == "/__test/dialogs" && body.is_object() && body.contains("answers") &&
        body["answers"].is_array()) {
      for (const json& answer : body["answers"]) {
        if (answer.is_string()) {
          dialogs_.add_answer(std::filesystem::path(answer.get<std::string>()));
        } else {
          dialogs_.add_answer(std::nullopt);
        }
      }
      return acknowledge(message);
    }
    if (path == "/__test/capture-transcript" && body.is_object()) {
      return take_capture_transcript(message, body);
    }
    if (path == "/__test/capture-titles" && body.is_object()) return continue_capture(message, body);
    if (path == "/__test/emit" && body.is_object() && body.contains("event") &&
        body["event"].is_string()) {
      app_.emit(body["event"].get<std::string>(), body.value("payload", json()).dump());
      return acknowledge(message);
    }
    if (path == "/__test/shutdown") {
      acknowledge(message);
      // After the answer has gone out.
      g_timeout_add(50, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      }, loop_);
      return;
    }
    respond(message, SOUP_STATUS_BAD_REQUEST);
  }

  void open_stream(SoupServerMessage* message) {
    gchar* id = g_uuid_string_random();
    const std::string client_id = id;
    g_free(id);
    auto client = std::make_unique<Client>(*this);
    client->bridge.on_call([this](const app::PageCall& call) {
      calls_.push_back(OrderedJson{{"cmd", call.command}, {"args", OrderedJson::parse(call.args.dump())}});
    });
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_set_content_type(headers, "text/event-stream", nullptr);
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    client->stream.open(message);
    client->stream.write("event: hello\ndata: " +
                         compact_json(OrderedJson{{"client", client_id}}) + "\n\n");
    clients_.emplace(client_id, std::move(client));
  }

  // The header forces a CORS preflight on any other origin, which is never
  // answered with permission.
  void take_call(SoupServerMessage* message) {
    const char* client_id = header(message, "X-Vaskel-Client");
    const auto client = client_id == nullptr ? clients_.end() : clients_.find(client_id);
    if (client == clients_.end()) return respond(message, SOUP_STATUS_FORBIDDEN);
    client->second->bridge.receive(request_body(message));
    acknowledge(message);
  }

  // The long message whose number ends the path, to the page whose stream
  // announced it; its body handed to libsoup without a copy.
  void give_long_message(SoupServerMessage* message, std::string_view number_text) {
    const char* client_id = header(message, "X-Vaskel-Client");
    const auto client = client_id == nullptr ? clients_.end() : clients_.find(client_id);
    if (client == clients_.end()) return respond(message, SOUP_STATUS_FORBIDDEN);
    std::uint64_t number = 0;
    const auto read = std::from_chars(number_text.data(), number_text.data() + number_text.size(), number);
    auto text = read.ec == std::errc() && read.ptr == number_text.data() + number_text.size()
                    ? client->second->stream.take_long_message(number)
                    : std::nullopt;
    if (!text) return respond(message, SOUP_STATUS_NOT_FOUND);
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_set_content_type(soup_server_message_get_response_headers(message), "application/json",
                                          nullptr);
    GBytes* body = shell::take_into_bytes(std::move(*text), /*with_nul=*/false);
    soup_message_body_append_bytes(soup_server_message_get_response_body(message), body);
    g_bytes_unref(body);
  }

  void serve_asset(SoupServerMessage* message) {
    const char* raw_path = g_uri_get_path(soup_server_message_get_uri(message));
    auto answer = shell::respond_to_asset_request(context_.assets, raw_path);
    if (!answer) return respond(message, SOUP_STATUS_NOT_FOUND);
    if (answer->content_security_policy) {
      soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                   "Content-Security-Policy",
                                   answer->content_security_policy->c_str());
    }
    respond(message, SOUP_STATUS_OK, std::string(answer->content_type), answer->body);
  }

  // The body's "titles", an array of texts; none when it holds anything else.
  static std::optional<std::vector<std::string>> read_titles(const json& body) {
    if (!body.contains("titles") || !body["titles"].is_array()) return std::nullopt;
    std::vector<std::string> titles;
    for (const json& title : body["titles"]) {
      if (!title.is_string()) return std::nullopt;
      titles.push_back(title.get<std::string>());
    }
    return titles;
  }

  // {"titles": [text, …], "keepOpen": bool} for the next capture window,
  // or {"buildFailure": text} to have its build fail.
  void take_capture_transcript(SoupServerMessage* message, const json& body) {
    if (body.contains("buildFailure") && body["buildFailure"].is_string()) {
      app_.capture.add_build_failure(body["buildFailure"].get<std::string>());
      return acknowledge(message);
    }
    auto titles = read_titles(body);
    if (!titles) return respond(message, SOUP_STATUS_BAD_REQUEST);
    TranscriptCaptureWindows::Transcript transcript;
    transcript.titles = std::move(*titles);
    transcript.keep_open = body.contains("keepOpen") && body["keepOpen"].is_boolean() &&
                           body["keepOpen"].get<bool>();
    app_.capture.add_transcript(std::move(transcript));
    acknowledge(message);
  }

  // {"titles": [text, …]}: what the page of a capture window still open
  // (one given "keepOpen") sets next. Refused when no window is open.
  void continue_capture(SoupServerMessage* message, const json& body) {
    const auto titles = read_titles(body);
    if (!titles) return respond(message, SOUP_STATUS_BAD_REQUEST);
    if (app_.capture.continue_transcript(*titles) == 0) return respond(message, SOUP_STATUS_CONFLICT);
    acknowledge(message);
  }

  OrderedJson capture_windows() const {
    OrderedJson built = OrderedJson::array();
    for (const TranscriptCaptureWindows::Window& window : app_.capture.windows()) {
      built.push_back(OrderedJson{{"label", window.settings.label},
                                  {"startAddress", window.settings.start_address},
                                  {"title", window.settings.title},
                                  {"width", window.settings.width},
                                  {"height", window.settings.height},
                                  {"dataFolder", path_text(window.settings.data_folder)},
                                  {"destroyed", window.destroyed}});
    }
    return built;
  }

  OrderedJson shown_dialogs() const {
    OrderedJson shown = OrderedJson::array();
    for (const platform::DialogRequest& request : dialogs_.shown()) {
      const char* kinds[] = {"pickFolder", "openFile", "saveFile"};
      shown.push_back(OrderedJson{
          {"kind", kinds[static_cast<int>(request.kind)]},
          {"title", request.title},
          {"filter", request.filter ? OrderedJson{{"name", request.filter->name},
                                                  {"extension", request.filter->extension}}
                                    : OrderedJson(nullptr)},
          {"proposedName", request.proposed_name}});
    }
    return shown;
  }

  shell::ApplicationContext context_;
  std::span<const app::Command> table_;
  BridgeApp app_;
  platform::ScriptedDialogs dialogs_;
  platform::RecordingBrowser browser_;
  platform::FixedDriveRoots drive_roots_;
  OrderedJson calls_ = OrderedJson::array();
  std::map<std::string, std::unique_ptr<Client>> clients_;
  SoupServer* server_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint port_ = 0;
  std::string origin_;
  const std::string token_;
  // Last: joined before the pages that its commands answer through go.
  app::CommandWorkers workers_;
};

void BridgeApp::emit(std::string_view event, std::string payload_json) {
  bridge_.emit_to_all(app::event_message(event, payload_json));
}

}  // namespace

int run_dev_bridge(int argc, char** argv, shell::EmbeddedAssetTable assets,
                   std::span<const app::Command> table) {
  // Drive detection sees only the folders the test names, never the
  // machine's own media.
  std::vector<std::filesystem::path> media_roots;
  std::optional<UpdateStub> update_stub;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--media-root" && i + 1 < argc) {
      media_roots.emplace_back(argv[++i]);
      continue;
    }
    if (arg == "--update-stub" && i + 1 < argc && !update_stub) {
      update_stub = parse_update_stub(argv[++i]);
      if (update_stub) continue;
    }
    std::cerr << "vaskel-dev-bridge: unexpected argument " << arg << "\n"
              << "usage: vaskel-dev-bridge [--media-root DIR]... "
                 "[--update-stub available:VERSION:NOTES|current|offline]\n";
    return 2;
  }
  // Outlives the bridge, which serves from it.
  std::vector<app::Command> stubbed_table;
  if (update_stub) {
    stubbed_table = with_update_stub(table, std::move(*update_stub));
    table = stubbed_table;
  }
  if (auto prepared = app::prepare_process(); !prepared) {
    std::cerr << prepared.error().message << '\n';
    return 2;
  }
  auto token = random_token();
  if (!token) {
    std::cerr << "vaskel-dev-bridge: the system gives no random bytes for the run's token\n";
    return 1;
  }
  DevBridge bridge(shell::build_app_context(std::move(assets)), table, std::move(media_roots),
                   std::move(*token));
  if (!bridge.listen()) return 1;
  bridge.run();
  return 0;
}

}  // namespace vaskel::tools

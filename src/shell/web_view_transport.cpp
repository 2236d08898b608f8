#include "shell/web_view_transport.hpp"

#include "shell/main_loop.hpp"
#include "shell/taken_bytes.hpp"

namespace vaskel::shell {

WebViewTransport::WebViewTransport(WebKitWebView* view) { g_weak_ref_init(&view_, view); }

WebViewTransport::~WebViewTransport() { g_weak_ref_clear(&view_); }

void WebViewTransport::post(std::function<void()> task) { post_main(std::move(task)); }

void WebViewTransport::deliver(std::string message) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
  if (view == nullptr) return;
  // A GVariant string must be valid UTF-8; our JSON is, and goes as it is.
  // This only makes sure a slip cannot abort the process.
  GVariant* text = nullptr;
  if (g_utf8_validate_len(message.data(), message.size(), nullptr)) {
    GBytes* bytes = take_into_bytes(std::move(message), /*with_nul=*/true);
    text = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
    g_bytes_unref(bytes);
  } else {
    text = g_variant_new_take_string(g_utf8_make_valid(message.data(), static_cast<gssize>(message.size())));
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "m", text);
  webkit_web_view_call_async_javascript_function(view, "window.__vaskelReceive?.(m);", -1,
                                                 g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  g_object_unref(view);
}

}  // namespace vaskel::shell

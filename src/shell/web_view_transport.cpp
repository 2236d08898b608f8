#include "shell/web_view_transport.hpp"

#include "shell/main_loop.hpp"

namespace vaskel::shell {

WebViewTransport::WebViewTransport(WebKitWebView* view) { g_weak_ref_init(&view_, view); }

WebViewTransport::~WebViewTransport() { g_weak_ref_clear(&view_); }

void WebViewTransport::post(std::function<void()> task) { post_main(std::move(task)); }

void WebViewTransport::deliver(const std::string& message) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
  if (view == nullptr) return;
  // A GVariant string must be valid UTF-8; our JSON is, this only makes
  // sure a slip cannot abort the process.
  gchar* text = g_utf8_make_valid(message.c_str(), static_cast<gssize>(message.size()));
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "m", g_variant_new_take_string(text));
  webkit_web_view_call_async_javascript_function(view, "window.__vaskelReceive?.(m);", -1,
                                                 g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  g_object_unref(view);
}

}  // namespace vaskel::shell

// The desktop shell's delivery of down messages: each one reaches the page
// as the string argument of window.__vaskelReceive, never pasted into
// script source (names and paths in it are outside text).
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "app/page_bridge.hpp"

namespace vaskel::shell {

class WebViewTransport final : public app::PageTransport {
 public:
  // Holds the view weakly: messages for a destroyed view are dropped.
  explicit WebViewTransport(WebKitWebView* view);
  ~WebViewTransport() override;
  WebViewTransport(const WebViewTransport&) = delete;
  WebViewTransport& operator=(const WebViewTransport&) = delete;

  void post(std::function<void()> task) override;
  // Main thread.
  void deliver(std::string message) override;

 private:
  GWeakRef view_;
};

}  // namespace vaskel::shell

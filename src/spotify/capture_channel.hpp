// The road of the capture script's messages from the capture window's title
// handler, on the user-interface thread, to the capture loop on a worker:
// unbounded, so a sender never waits, with one receiver that waits with a
// time limit and notices when every sender is gone.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vaskel::spotify {

// Where the capture loop takes its messages from: the channel below, or a
// script of messages in tests.
class CaptureMessageSource {
 public:
  using Duration = std::chrono::steady_clock::duration;
  virtual ~CaptureMessageSource() = default;
  // The next message, waiting at most `limit` for it. None when the limit
  // passed first, or when every sender is gone and no message is left; the
  // two are not told apart.
  virtual std::optional<std::string> receive(Duration limit) = 0;
};

namespace detail {
struct CaptureChannelState;
}

// A sending end. Copies are further senders; the channel counts as closed
// once the last one is gone (a moved-from sender does not count).
class CaptureSender {
 public:
  explicit CaptureSender(std::shared_ptr<detail::CaptureChannelState> state);
  CaptureSender(const CaptureSender& other);
  CaptureSender& operator=(const CaptureSender& other);
  CaptureSender(CaptureSender&& other) noexcept;
  CaptureSender& operator=(CaptureSender&& other) noexcept;
  ~CaptureSender();

  // Queues the message; false when the receiving end is gone. Never waits
  // beyond the channel's short lock; any thread.
  bool send(std::string message) const;

 private:
  void release();

  std::shared_ptr<detail::CaptureChannelState> state_;
};

// The receiving end; when it is gone, every send fails.
class CaptureReceiver final : public CaptureMessageSource {
 public:
  explicit CaptureReceiver(std::shared_ptr<detail::CaptureChannelState> state);
  CaptureReceiver(CaptureReceiver&& other) noexcept = default;
  CaptureReceiver& operator=(CaptureReceiver&&) = delete;
  CaptureReceiver(const CaptureReceiver&) = delete;
  CaptureReceiver& operator=(const CaptureReceiver&) = delete;
  ~CaptureReceiver() override;

  // Waits on the steady clock, without polling.
  std::optional<std::string> receive(Duration limit) override;

 private:
  std::shared_ptr<detail::CaptureChannelState> state_;
};

struct CaptureChannel {
  CaptureSender sender;
  CaptureReceiver receiver;
};

CaptureChannel make_capture_channel();

}  // namespace vaskel::spotify

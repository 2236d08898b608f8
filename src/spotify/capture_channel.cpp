/*
 * Implements the channel as one shared state with a queue, a sender count and a flag for the
 * receiver's end, all guarded by one mutex. Senders append and wake the receiver, which takes
 * messages from the front. Each sender that holds the state is counted once, so a count of zero
 * means closed.
 */
#include "spotify/capture_channel.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace vaskel::spotify {

namespace detail {

struct CaptureChannelState {
  std::mutex mutex;
  std::condition_variable changed;  // a message came, or the last sender went
  std::deque<std::string> messages;
  std::size_t senders = 0;
  bool receiver_gone = false;
};

}  // namespace detail

namespace {

void add_sender(detail::CaptureChannelState* state) {
  // A copy of a moved-from sender has no state and counts for nothing.
  if (state == nullptr) return;
  std::lock_guard lock(state->mutex);
  ++state->senders;
}

}  // namespace

CaptureSender::CaptureSender(std::shared_ptr<detail::CaptureChannelState> state)
    : state_(std::move(state)) {
  add_sender(state_.get());
}

CaptureSender::CaptureSender(const CaptureSender& other) : state_(other.state_) {
  add_sender(state_.get());
}

CaptureSender& CaptureSender::operator=(const CaptureSender& other) {
  // Without this check, self-assignment would release the very state it is about to copy.
  if (this != &other) {
    release();
    state_ = other.state_;
    add_sender(state_.get());
  }
  return *this;
}

// The count stays as it is: the moved-from sender is left null, and its release does nothing.
CaptureSender::CaptureSender(CaptureSender&& other) noexcept : state_(std::move(other.state_)) {}

CaptureSender& CaptureSender::operator=(CaptureSender&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

CaptureSender::~CaptureSender() { release(); }

void CaptureSender::release() {
  if (state_ == nullptr) return;
  {
    std::lock_guard lock(state_->mutex);
    --state_->senders;
  }
  // The receiver must wake even without a message, to see that the count may have reached zero.
  // The state is let go only after this call.
  state_->changed.notify_all();
  state_.reset();
}

bool CaptureSender::send(std::string message) const {
  if (state_ == nullptr) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver_gone) return false;
    state_->messages.push_back(std::move(message));
  }
  state_->changed.notify_all();
  return true;
}

CaptureReceiver::CaptureReceiver(std::shared_ptr<detail::CaptureChannelState> state)
    : state_(std::move(state)) {}

CaptureReceiver::~CaptureReceiver() {
  if (state_ == nullptr) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_gone = true;
  // What was queued is of no use to anyone now.
  state_->messages.clear();
}

std::optional<std::string> CaptureReceiver::receive(Duration limit) {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, limit, [this] {
    return !state_->messages.empty() || state_->senders == 0;
  });
  // The queue decides, not the sender count: with two messages left and no sender, two calls
  // return them and the third returns none at once.
  if (state_->messages.empty()) return std::nullopt;
  std::string message = std::move(state_->messages.front());
  state_->messages.pop_front();
  return message;
}

CaptureChannel make_capture_channel() {
  auto state = std::make_shared<detail::CaptureChannelState>();
  // The sender is counted as it is built, so a new channel does not look closed to its receiver.
  return CaptureChannel{CaptureSender(state), CaptureReceiver(state)};
}

}  // namespace vaskel::spotify

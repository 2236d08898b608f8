/*
 * Checks the channel that carries messages from the capture window to the thread reading them.
 * Each test makes a fresh sender and receiver pair, then sends, copies, moves or destroys its ends
 * to show what ends a wait: a message, the limit, or the loss of the last sender. The ten-minute
 * limit is given where something other than the limit should end the wait.
 */
#include "spotify/capture_channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace vaskel::spotify {
namespace {

using namespace std::chrono_literals;

// Long enough that a wait which ends early did not end by its limit.
constexpr auto kLongWait = 600s;

TEST(CaptureChannel, DeliversMessagesInOrderAndEndsAWaitByItsLimit) {
  CaptureChannel channel = make_capture_channel();
  EXPECT_TRUE(channel.sender.send("one"));
  EXPECT_TRUE(channel.sender.send(""));
  EXPECT_EQ(channel.receiver.receive(kLongWait), std::optional<std::string>("one"));
  // An empty message comes back as a value, so it stays distinct from the nullopt of a wait that
  // brought nothing.
  EXPECT_EQ(channel.receiver.receive(kLongWait), std::optional<std::string>(""));
  EXPECT_EQ(channel.receiver.receive(1ms), std::nullopt);
  EXPECT_EQ(channel.receiver.receive(0ms), std::nullopt);
}

TEST(CaptureChannel, WakesTheReceiverForAMessageFromAnotherThread) {
  CaptureChannel channel = make_capture_channel();
  std::thread window([sender = channel.sender] {
    // The pause makes it likely that the receiver is already waiting when the message is sent.
    std::this_thread::sleep_for(20ms);
    sender.send("from the window");
  });
  EXPECT_EQ(channel.receiver.receive(kLongWait), std::optional<std::string>("from the window"));
  window.join();
}

TEST(CaptureChannel, ClosesWhenTheLastSenderGoesAfterItsMessagesAreRead) {
  CaptureChannel channel = make_capture_channel();
  const auto started = std::chrono::steady_clock::now();
  {
    const CaptureSender copy = channel.sender;
    copy.send("last");
    // A moved-from sender no longer counts; the copy and this one do.
    const CaptureSender handler = std::move(channel.sender);
  }
  EXPECT_EQ(channel.receiver.receive(kLongWait), std::optional<std::string>("last"));
  EXPECT_EQ(channel.receiver.receive(kLongWait), std::nullopt);
  // Half of the limit, 300 s, tells a wait ended by closing from one that ran its full 600 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kLongWait / 2);
}

TEST(CaptureChannel, ReleasedWhileWaitingEndsTheWaitAtOnce) {
  CaptureChannel channel = make_capture_channel();
  const auto started = std::chrono::steady_clock::now();
  std::thread window([held = std::move(channel.sender)]() mutable {
    std::this_thread::sleep_for(20ms);
    // The last sender dies with this local, inside the thread, rather than with the lambda's
    // capture.
    CaptureSender released = std::move(held);
  });
  EXPECT_EQ(channel.receiver.receive(kLongWait), std::nullopt);
  window.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, kLongWait / 2);
}

TEST(CaptureChannel, SendsFailOnceTheReceiverIsGone) {
  CaptureChannel channel = make_capture_channel();
  CaptureSender sender = channel.sender;
  {
    CaptureReceiver receiver = std::move(channel.receiver);
    // Sending succeeds while the receiver lives, even if the message is not read.
    EXPECT_TRUE(sender.send("read by nobody"));
  }
  EXPECT_FALSE(sender.send("too late"));
  EXPECT_FALSE(channel.sender.send("too late"));
}

}  // namespace
}  // namespace vaskel::spotify

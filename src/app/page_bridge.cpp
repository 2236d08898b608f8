#include "app/page_bridge.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

#include "app/dispatcher.hpp"

namespace vaskel::app {

// The FIFO of down messages of one page. Pushed from any thread, drained on
// the delivery thread, so an answer never overtakes the channel messages
// and events sent before it, whichever threads sent them.
class PageBridge::Outbox {
 public:
  explicit Outbox(PageTransport& transport) : transport_(transport) {}

  void push(std::string message, bool answers_call, const std::shared_ptr<Outbox>& self) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      queue_.push_back({std::move(message), answers_call});
      if (drain_posted_) return;
      drain_posted_ = true;
    }
    transport_.post([self] { self->drain(); });
  }

  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
  }

  // Delivery thread only, like the fields below.
  std::size_t unanswered = 0;
  std::function<void()> on_answer_delivered;

 private:
  struct Entry {
    std::string message;
    bool answers_call;
  };

  void drain() {
    std::deque<Entry> entries;
    {
      std::lock_guard lock(mutex_);
      drain_posted_ = false;
      if (closed_) return;
      entries.swap(queue_);
    }
    for (Entry& entry : entries) {
      transport_.deliver(std::move(entry.message));
      if (!entry.answers_call) continue;
      --unanswered;
      if (on_answer_delivered) on_answer_delivered();
    }
  }

  PageTransport& transport_;
  std::mutex mutex_;
  std::deque<Entry> queue_;
  bool drain_posted_ = false;
  bool closed_ = false;
};

namespace {

class OutboxResponder final : public Responder {
 public:
  OutboxResponder(std::shared_ptr<PageBridge::Outbox> outbox, std::uint64_t id)
      : outbox_(std::move(outbox)), id_(id) {}
  void resolve(std::string json) override { answer(true, json); }
  void reject(std::string json) override { answer(false, json); }

 private:
  void answer(bool ok, const std::string& json) {
    outbox_->push(reply_message(id_, ok, json), /*answers_call=*/true, outbox_);
  }

  std::shared_ptr<PageBridge::Outbox> outbox_;
  std::uint64_t id_;
};

class OutboxChannel final : public Channel {
 public:
  OutboxChannel(std::shared_ptr<PageBridge::Outbox> outbox, std::string id)
      : outbox_(std::move(outbox)), id_(std::move(id)) {}
  void send(std::string json) override {
    outbox_->push(channel_message(id_, json), /*answers_call=*/false, outbox_);
  }

 private:
  std::shared_ptr<PageBridge::Outbox> outbox_;
  std::string id_;
};

}  // namespace

PageBridge::PageBridge(std::span<const Command> table, CommandWorkers& workers,
                       PageTransport& transport, HostServices services)
    : table_(table),
      workers_(workers),
      services_(services),
      outbox_(std::make_shared<Outbox>(transport)) {}

PageBridge::~PageBridge() { outbox_->close(); }

void PageBridge::receive(std::string_view text) {
  auto page_call = read_page_call(text);
  if (!page_call) return;  // nothing to answer
  if (observer_) observer_(*page_call);
  ++outbox_->unanswered;
  auto call = std::make_shared<Call>(
      Call{page_call->command, std::move(page_call->args),
           Reply(std::make_unique<OutboxResponder>(outbox_, page_call->id))});
  if (page_call->refusal) {
    call->reply.reject(*page_call->refusal);
    return;
  }
  // An asynchronous command only starts its task, so it may start here and
  // need not wait behind a synchronous one (a dialog can hold the
  // sequential worker for minutes). Everything else, unknown names
  // included, is answered from the sequential worker in arrival order.
  const auto command = std::find_if(table_.begin(), table_.end(),
                                    [&](const Command& c) { return c.name == call->command; });
  if (command != table_.end() && command->mode == CommandMode::Async) {
    dispatch(table_, *this, std::move(*call));
    return;
  }
  workers_.sequential().post([this, call] { dispatch(table_, *this, std::move(*call)); });
}

void PageBridge::send(std::string message) {
  outbox_->push(std::move(message), /*answers_call=*/false, outbox_);
}

std::size_t PageBridge::unanswered() const { return outbox_->unanswered; }

void PageBridge::on_answer_delivered(std::function<void()> hook) {
  outbox_->on_answer_delivered = std::move(hook);
}

void PageBridge::on_call(std::function<void(const PageCall&)> observer) {
  observer_ = std::move(observer);
}

void PageBridge::spawn(std::function<void()> task) { workers_.pool().post(std::move(task)); }

std::unique_ptr<Channel> PageBridge::channel(const nlohmann::json& reference) {
  auto id = channel_reference_id(reference);
  if (!id) return nullptr;
  return std::make_unique<OutboxChannel>(outbox_, std::move(*id));
}

}  // namespace vaskel::app

// One call of the page: a command name, its JSON arguments and the way to
// answer it. Every call is answered exactly once.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace vaskel::app {

// The host's end of one call. Both functions take JSON text: the answer
// value, or the rejection value (the error message as a JSON string).
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(std::string json) = 0;
  virtual void reject(std::string json) = 0;
};

// Owns a responder and answers it once: later answers are ignored, and a
// reply dropped unanswered rejects the call instead of leaving the page
// waiting forever.
class Reply {
 public:
  explicit Reply(std::unique_ptr<Responder> responder);
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&&) = delete;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve(std::string json);
  // Rejects with `message` as a JSON string.
  void reject(const std::string& message);
  bool answered() const { return responder_ == nullptr; }

 private:
  std::unique_ptr<Responder> responder_;
};

struct Call {
  std::string command;
  nlohmann::json args;  // the argument object; keys iterate in byte order
  Reply reply;
};

}  // namespace vaskel::app

/*
 * Holding a responder means unanswered: resolve and reject each move it out before calling it.
 */
#include "app/call.hpp"

#include "common/json.hpp"

namespace vaskel::app {

Reply::Reply(std::unique_ptr<Responder> responder) : responder_(std::move(responder)) {}

Reply::~Reply() {
  // A moved-from Reply holds no responder, so its destructor rejects nothing.
  if (responder_) reject("internal error: the call was not answered");
}

void Reply::resolve(std::string json) {
  if (!responder_) return;
  auto responder = std::move(responder_);
  responder->resolve(std::move(json));
}

void Reply::reject(const std::string& message) {
  if (!responder_) return;
  auto responder = std::move(responder_);
  responder->reject(compact_json(OrderedJson(message)));
}

}  // namespace vaskel::app

// The shape of one entry of the command table, and the helpers by which a
// command's body result becomes its answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/arguments.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace vaskel::app {

enum class CommandMode {
  Sync,   // runs to completion on the thread that delivers the call
  Async,  // runs as a task on the host's pool
};

// The JSON value the call resolves with, or the message it is rejected with.
using Answer = Result<OrderedJson>;

struct Command {
  std::string_view name;
  CommandMode mode;
  // Reads the arguments in table order (ArgumentError on the first refused
  // one), runs the body and forms the answer.
  Answer (*run)(Arguments& args);
};

// A record or list, by its to_json; or the body's message.
template <class T>
Answer answer(Result<T> result) {
  if (!result) return std::move(result).error();
  return OrderedJson(std::move(result).value());
}

// A record, or null for none (a cancelled dialog); or the body's message.
template <class T>
Answer answer(Result<std::optional<T>> result) {
  if (!result) return std::move(result).error();
  return result->has_value() ? OrderedJson(std::move(**result)) : OrderedJson(nullptr);
}

inline Answer answer(Result<void> result) {
  if (!result) return std::move(result).error();
  return OrderedJson(nullptr);
}

// A path or language code, or null for none (a cancelled dialog).
inline Answer answer(const std::optional<std::string>& text) { return optional_json(text); }

}  // namespace vaskel::app

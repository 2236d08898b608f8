// The shape of one entry of the command table, and the helpers by which a
// command's body result becomes its answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/arguments.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace vaskel::app {

enum class CommandMode {
  Sync,   // runs to completion on the thread that delivers the call
  Async,  // runs as a task on the host's pool
};

// What the call resolves with, or the message it is rejected with. A body
// answers a JSON value, which the dispatcher writes compactly; where such a
// value would take several times the memory of its text (the rows of a
// long preview), the body writes the compact text itself.
class Answer {
 public:
  Answer(OrderedJson value) : state_(std::move(value)) {}
  Answer(Error error) : state_(std::move(error)) {}
  static Answer written(std::string compact_text) { return Answer(Written{std::move(compact_text)}); }

  explicit operator bool() const { return !std::holds_alternative<Error>(state_); }
  const Error& error() const { return std::get<Error>(state_); }
  // The compact JSON text of a resolving answer.
  std::string text() && {
    if (auto* written = std::get_if<Written>(&state_)) return std::move(written->text);
    return compact_json(std::get<OrderedJson>(state_));
  }

 private:
  struct Written {
    std::string text;
  };
  explicit Answer(Written written) : state_(std::move(written)) {}
  std::variant<OrderedJson, Written, Error> state_;
};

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

// A list of records written straight to text, each by its append_json, for
// lists whose JSON value would take several times their text; or the body's
// message.
template <class T>
Answer written_answer(Result<std::vector<T>> result) {
  if (!result) return std::move(result).error();
  std::string text;
  append_json_array(text, std::span<const T>(*result));
  return Answer::written(std::move(text));
}

// A record written straight to text by its append_json; or the body's
// message.
template <class T>
Answer written_answer(Result<T> result) {
  if (!result) return std::move(result).error();
  std::string text;
  append_json(text, *result);
  return Answer::written(std::move(text));
}

inline Answer answer(Result<void> result) {
  if (!result) return std::move(result).error();
  return OrderedJson(nullptr);
}

// A path or language code, or null for none (a cancelled dialog).
inline Answer answer(const std::optional<std::string>& text) { return optional_json(text); }

}  // namespace vaskel::app

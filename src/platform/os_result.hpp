// The outcome of one operating-system call: a value, or the errno of its
// failure. Callers both test the code (ENOENT, EEXIST) and embed its text in
// their messages, so the code is kept rather than turned into a message.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

#include "common/os_error.hpp"

namespace vaskel::platform {

struct OsError {
  int code = 0;  // an errno value, never 0
  // "{description} (os error {code})".
  std::string text() const { return os_error_text(code); }
  bool operator==(const OsError&) const = default;
};

template <class T>
class [[nodiscard]] OsResult {
 public:
  OsResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  OsResult(OsError error) : state_(std::in_place_index<1>, error) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { assert(ok()); return std::get<0>(state_); }
  const T& value() const& { assert(ok()); return std::get<0>(state_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  OsError error() const { assert(!ok()); return std::get<1>(state_); }

 private:
  std::variant<T, OsError> state_;
};

template <>
class [[nodiscard]] OsResult<void> {
 public:
  OsResult() = default;
  OsResult(OsError error) : error_(error) {}

  bool ok() const { return error_.code == 0; }
  explicit operator bool() const { return ok(); }
  OsError error() const { assert(!ok()); return error_; }

 private:
  OsError error_;
};

}  // namespace vaskel::platform

// Sets one environment variable for the life of a test and puts back what
// was there before.
#pragma once

#include <optional>
#include <string>

namespace vaskel::testing {

class ScopedEnvironment {
 public:
  // Sets `name` to `value`, or unsets it when `value` is none.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace vaskel::testing

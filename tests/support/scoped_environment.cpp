/*
 * Saves a variable's earlier value on construction and restores it on destruction; one that was
 * unset before is unset again, not left empty.
 */
#include "support/scoped_environment.hpp"

#include <cstdlib>

namespace vaskel::testing {

namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before put(), since setenv may invalidate the text getenv returned.
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  put(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { put(name_, previous_); }

}  // namespace vaskel::testing

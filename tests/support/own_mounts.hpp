// File systems of a test's own: mounted in a child process with a mount
// namespace of its own, so that nothing it mounts outlives it or is seen
// outside. Needs root (or the rights to make such a namespace).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vaskel::testing {

// The exit status a body returns, or with_own_mounts gives, when the
// namespace or a mount cannot be had: the test skips.
inline constexpr int kMountsSkipped = 77;

// The exit status of `body` run in a forked child with its own mount
// namespace; kMountsSkipped where that cannot be had, 1 when the child
// threw or did not end normally.
int with_own_mounts(const std::function<int()>& body);

// Runs a system program quietly; true when it succeeded.
bool run_program(std::vector<std::string> arguments);

}  // namespace vaskel::testing

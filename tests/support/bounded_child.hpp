// Work that could hang or grow without bound on a faulty build, run where
// it can do neither to the test program: in a forked child with a time
// limit and a cap on its address space.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vaskel::testing {

// The text `work` returned in a child process ("exception: {what}" when it
// threw, for instance on running out of its `memory_limit` bytes of address
// space), or none when the child overran `time_limit` (it is killed) or
// crashed. Call it before the test starts
// threads of its own: only the calling thread lives on in the child.
std::optional<std::string> run_bounded(const std::function<std::string()>& work,
                                       std::chrono::milliseconds time_limit = std::chrono::seconds(20),
                                       std::size_t memory_limit = std::size_t{2} << 30);

}  // namespace vaskel::testing

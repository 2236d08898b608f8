// Work a test hands to a forked child because the test's own process must
// not undergo it: a limit on file sizes that makes the disk run full,
// another user's rights, or work that could hang or grow without bound on
// a faulty build. The child answers one text through a pipe and ends with
// _exit, so nothing of the test's state is torn down in it. Fork before the
// test starts threads of its own: only the calling thread lives on in the
// child.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vaskel::testing {

// The text `body` answers in a forked child; "the child failed: ..." when it
// threw or did not end normally.
std::string answer_from_child(const std::function<std::string()>& body);

// The text `work` answers in a child with at most `memory_limit` bytes of
// address space ("the child failed: ..." when it threw, for instance on
// running out of it), or none when the child overran `time_limit` (it is
// killed) or did not end normally.
std::optional<std::string> run_bounded(const std::function<std::string()>& work,
                                       std::chrono::milliseconds time_limit = std::chrono::seconds(20),
                                       std::size_t memory_limit = std::size_t{2} << 30);

// For use in a child: writes that would take a file past `bytes` fail with
// EFBIG (SIGXFSZ ignored) instead of ending the process, as on a full disk.
void limit_file_sizes(rlim_t bytes);

struct UserIds {
  uid_t user = 0;
  gid_t group = 0;
};

// The user "nobody", looked up in the test's own process (a child of a
// process with threads must not load the name services).
std::optional<UserIds> nobody_user();

// For use in a child of a root test: gives up root for good and becomes
// `ids`, groups included. False when that cannot be done.
bool become_user(const UserIds& ids);

}  // namespace vaskel::testing

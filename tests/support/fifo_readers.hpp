// FIFOs planted where a reader must not open them: a step that opens one for
// reading would wait for a writer forever. The step runs on a thread of its
// own while the test lets every such reader go (by opening the write end for
// a moment) and counts it, so a faulty step fails its test instead of
// hanging it.
#pragma once

#include <filesystem>
#include <functional>

namespace vaskel::testing {

// Makes a FIFO at `path` (its folder must exist).
void make_fifo(const std::filesystem::path& path);

// Runs `step` to its end and returns how often it was found with the FIFO
// at `fifo` open for reading, or waiting in such an open: 0 when it never
// opened it for reading.
int count_fifo_readers(const std::filesystem::path& fifo, const std::function<void()>& step);

// For steps that may open the FIFO without waiting, see what it is and
// close it: runs `step` to its end and returns how often one of the
// process's threads was found waiting in an open of the FIFO at `fifo` for
// a writer, as the kernel reports the thread's wait. A non-blocking open
// never waits, however long a slow machine keeps it open, so it never
// counts.
int count_fifo_waits(const std::filesystem::path& fifo, const std::function<void()>& step);

}  // namespace vaskel::testing

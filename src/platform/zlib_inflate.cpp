#include "platform/zlib_inflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace vaskel::platform {

namespace {

constexpr std::size_t kScratchSize = 16 * 1024;
// What zlib allocates for one inflate stream: its state (about 7 KiB) and
// the 32 KiB window.
constexpr std::size_t kInflateArenaSize = 64 * 1024;

// A fixed block that zlib's allocations come from, freed as a whole: a
// catalog inflates one blob per track, and a heap allocation of the window
// for each costs more than the inflating.
class InflateArena {
 public:
  static voidpf allocate(voidpf self, uInt items, uInt size) {
    return static_cast<InflateArena*>(self)->take(std::size_t{items} * size);
  }
  static void release(voidpf, voidpf) {}

 private:
  void* take(std::size_t size) {
    constexpr std::size_t kAlignment = alignof(std::max_align_t);
    const std::size_t start = (used_ + kAlignment - 1) / kAlignment * kAlignment;
    if (start > bytes_.size() || size > bytes_.size() - start) return Z_NULL;  // inflate fails
    used_ = start + size;
    return bytes_.data() + start;
  }

  alignas(std::max_align_t) std::array<std::uint8_t, kInflateArenaSize> bytes_;
  std::size_t used_ = 0;
};

// Owns a zlib inflate stream.
class Inflater {
 public:
  explicit Inflater(std::span<const std::uint8_t> input) {
    stream_.next_in = const_cast<Bytef*>(input.data());  // zlib never writes its input
    stream_.avail_in = static_cast<uInt>(input.size());
    stream_.zalloc = &InflateArena::allocate;
    stream_.zfree = &InflateArena::release;
    stream_.opaque = &arena_;
    ready_ = inflateInit(&stream_) == Z_OK;
  }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  std::optional<std::size_t> inflate_keeping(std::span<std::uint8_t> kept, std::size_t limit) {
    if (!ready_) return std::nullopt;
    std::array<std::uint8_t, kScratchSize> scratch;
    std::size_t kept_size = 0;
    std::size_t total = 0;
    while (true) {
      const bool keeping = kept_size < kept.size();
      std::uint8_t* out = keeping ? kept.data() + kept_size : scratch.data();
      // One byte past the limit is room enough to tell that it is crossed.
      const std::size_t room =
          std::min(keeping ? kept.size() - kept_size : scratch.size(), limit + 1 - total);
      stream_.next_out = out;
      stream_.avail_out = static_cast<uInt>(room);
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = room - stream_.avail_out;
      if (keeping) kept_size += produced;
      total += produced;
      if (total > limit) return std::nullopt;
      if (rc == Z_STREAM_END) return kept_size;
      // No progress with room left: when all input is used up, the
      // stream ends early and what it gave counts.
      if (rc == Z_BUF_ERROR) return stream_.avail_in == 0 ? std::optional(kept_size) : std::nullopt;
      if (rc != Z_OK) return std::nullopt;
    }
  }

 private:
  InflateArena arena_;
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

std::optional<std::size_t> inflate_zlib(std::span<const std::uint8_t> input, std::span<std::uint8_t> kept,
                                        std::size_t limit) {
  return Inflater(input).inflate_keeping(kept, limit);
}

}  // namespace vaskel::platform

// platform: a buffer of bytes that starts small and takes its full size once its small size
// is filled, so that a small file takes little memory while a large one still goes through
// the system in large blocks. Two sizes only, so that a buffer that grows leaves no more than
// its small size freed behind it (a memory checker holds freed memory back for a while). Its
// bytes are never initialised: only bytes written into it are read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {

// What the buffer of a file takes at its first use.
inline constexpr std::size_t kFirstBufferSize = 64 * 1024;

class GrowingBuffer {
 public:
  // No bytes until the first grow or reserve, which takes `first` bytes (1 at least, at
  // most `full`); the grow after it takes `full` bytes.
  GrowingBuffer(std::size_t first, std::size_t full)
      : full_(std::max<std::size_t>(full, 1)), first_(std::clamp<std::size_t>(first, 1, full_)) {}

  char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool at_full_size() const { return size_ >= full_; }

  // The first size when there are no bytes yet, else the full size; nothing changes at the
  // full size. The first `kept` bytes stay.
  void grow(std::size_t kept) {
    if (!at_full_size())
      resize(next_size(), kept);
  }
  // At least `wanted` bytes: the first size where that holds them, else the full size, and
  // exactly `wanted` where that is more. The first `kept` bytes stay.
  void reserve(std::size_t wanted, std::size_t kept) {
    if (wanted <= size_)
      return;
    std::size_t size = size_ == 0 && wanted <= first_ ? first_ : full_;
    resize(std::max(size, wanted), kept);
  }
  // Gives the bytes back; the next use starts from the first size again.
  void release() {
    bytes_.reset();
    size_ = 0;
  }

 private:
  std::size_t next_size() const { return size_ == 0 ? first_ : full_; }
  void resize(std::size_t size, std::size_t kept) {
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    if (kept > 0)
      std::memcpy(bytes.get(), bytes_.get(), std::min(kept, size_));
    bytes_ = std::move(bytes);
    size_ = size;
  }

  std::size_t full_;
  std::size_t first_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace platform

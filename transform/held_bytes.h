// transform: bytes that wait for their turn (an object's first lines, a chunk of a mirror
// being frozen): in memory up to kHeldInMemory, in an unnamed scratch file beyond, so that
// small ones cost no system call and large ones no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"
#include "transform/byte_sink.h"

namespace transform {

inline constexpr std::size_t kHeldInMemory = 64 * 1024;
// What one read from the scratch file gives at most, and what is written to it at once.
inline constexpr std::size_t kHeldReadBlock = 64 * 1024;
inline constexpr std::size_t kHeldWriteBlock = 64 * 1024;

class HeldBytes : public ByteSink {
 public:
  // Empties it for new bytes.
  void clear();
  void write(std::string_view bytes) override;
  std::uint64_t size() const { return size_; }
  // False once the scratch file could not be made or written.
  bool ok() const { return !failed_; }

  // The bytes from `offset` on, as many as come at once (all of them while they are held in
  // memory), valid until the next call or write; `buffer` holds them when they come from the
  // scratch file. Empty at the end and after a failure.
  std::string_view view_at(std::uint64_t offset, std::vector<char>& buffer);
  // Up to `count` bytes from `offset` into `out`; how many.
  std::size_t read_at(std::uint64_t offset, char* out, std::size_t count);

 private:
  void spill();
  bool written_out();

  std::string memory_;
  platform::ScratchFile file_;
  bool spilled_ = false;
  std::string unwritten_;  // the last bytes, not yet in the scratch file
  bool failed_ = false;
  std::uint64_t size_ = 0;
};

// The held bytes block by block from an offset on.
class HeldReader {
 public:
  HeldReader(HeldBytes& held, std::uint64_t offset) : held_(held), offset_(offset) {}
  // The next bytes; empty at the end.
  std::string_view next() {
    std::string_view block = held_.view_at(offset_, buffer_);
    offset_ += block.size();
    return block;
  }
  std::uint64_t offset() const { return offset_; }

 private:
  HeldBytes& held_;
  std::uint64_t offset_;
  std::vector<char> buffer_;
};

}  // namespace transform

// transform: bytes that wait for their turn (an object's first lines, a chunk of a mirror
// being frozen): in memory up to kHeldInMemory, in an unnamed scratch file beyond, so that
// small ones cost no system call and large ones no memory. Held bytes can be lent to a reader
// on another thread, who reads them where they are held and gives them back; until then
// their holder leaves them as they are.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"
#include "transform/byte_sink.h"

namespace transform {

inline constexpr std::size_t kHeldInMemory = 16 * 1024;
// What one read from the scratch file gives at most, and what is written to it at once.
inline constexpr std::size_t kHeldReadBlock = 64 * 1024;
inline constexpr std::size_t kHeldWriteBlock = 16 * 1024;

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

  // Lends the bytes: what is not yet in the scratch file is written out. False when that
  // fails (nothing is lent then).
  bool lend();
  // The reader's, while lent: like view_at, changing nothing of the holder's; empty when the
  // scratch file cannot be read.
  std::string_view view_lent(std::uint64_t offset, std::vector<char>& buffer);
  void give_back();
  // The holder's: waits until every loan is given back, before the bytes change.
  void wait_until_given_back() const;

 private:
  void spill();
  bool written_out();

  std::string memory_;
  platform::ScratchFile file_;
  bool spilled_ = false;
  std::string unwritten_;  // the last bytes, not yet in the scratch file
  bool failed_ = false;
  std::uint64_t size_ = 0;
  // The loans, counted under a lock: a condition variable wakes the holder on every system
  // (an atomic's own wait can miss its notification in some systems' C++ libraries).
  mutable std::mutex loans_mutex_;
  mutable std::condition_variable all_given_back_;
  int loans_ = 0;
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

// The copies of one combination of planes, made as a chunk is held: their bytes and, when
// the line origins are told, the user's line of each copy line, kept as runs of lines that
// follow each other.
class HeldCopies : public ByteSink {
 public:
  // Empty, for another chunk; `track_lines`: keep the lines' origins.
  void start(bool track_lines);
  void write(std::string_view bytes) override { bytes_.write(bytes); }
  // The copy line about to be written comes from the user's line `line`.
  void line_from(std::int64_t line);
  // After the last copy line.
  void finish();
  bool ok() const { return bytes_.ok() && runs_.ok(); }

  HeldBytes& bytes() { return bytes_; }
  void wait_until_given_back() const { bytes_.wait_until_given_back(); }
  bool tracks_lines() const { return track_lines_; }
  // The `k`th run of lines from 0: its first user line and its count; false past the last.
  bool run(std::uint64_t k, std::int64_t& first, std::int64_t& lines);

 private:
  HeldBytes bytes_;
  HeldBytes runs_;
  bool track_lines_ = false;
  std::int64_t run_first_ = 0;
  std::int64_t run_lines_ = 0;
};

}  // namespace transform

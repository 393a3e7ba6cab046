// platform: scratch files, unnamed temporary files for data that does not fit in memory.
//
// A scratch file has no name in any directory and is gone when it is closed, also when the
// process ends without closing it: on POSIX it is made with O_TMPFILE (or made and
// unlinked at once, where that is not available); on Windows in the directory for
// temporary files with FILE_FLAG_DELETE_ON_CLOSE. Bytes are stored as given, without line-end
// translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/growing_buffer.h"
#include "platform/text_file.h"

namespace platform {

// Bytes written and read in one system call once the buffer has its full size. The buffer is
// had at the first sequential write or read, so that positional use needs none; it starts at
// kFirstBufferSize and takes this size once that is filled.
inline constexpr std::size_t kScratchBufferSize = 1024 * 1024;

class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Makes the file, empty and ready for writing; false when none can be made.
  [[nodiscard]] bool open();
  bool is_open() const { return file_ != kNoFile; }

  // Appends bytes; a failure shows in written, start_reading and clear.
  void write(std::string_view bytes) {
    if (held_ + bytes.size() < buffer_.size()) {
      std::memcpy(buffer_.data() + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
      return;
    }
    write_through(bytes);
  }
  // Writes out what is held; false when some of the bytes written did not reach the disk.
  [[nodiscard]] bool written();
  // Writes out what is held and goes back to the start for reading; false when some of
  // the bytes written did not reach the disk.
  [[nodiscard]] bool start_reading();
  // The next bytes from the current position, valid until the next call; empty at the end.
  std::string_view read_block();
  // The next line without its line feed (the last one may have none); false at the end.
  bool read_line(std::string& line);
  // Positional use, apart from the calls above: bytes read from or written at an offset,
  // the file's own position and buffer untouched. read_at returns how many were read.
  std::size_t read_at(std::uint64_t offset, char* out, std::size_t count);
  [[nodiscard]] bool write_at(std::uint64_t offset, std::string_view bytes);
  // Writes out what is held and hands the file over as a text file read from its start
  // through the same handle; the scratch file is closed then, and what it held is gone when
  // the text file is closed. None when some of the bytes written did not reach the disk or
  // the start cannot be reached.
  [[nodiscard]] OwnedTextFile hand_over_for_reading();
  // Empties the file for writing anew; false when that fails.
  [[nodiscard]] bool clear();
  void close();

 private:
  void flush();
  void write_through(std::string_view bytes);
  // Reads the next bytes into the buffer; false at the end or on an error.
  bool refill();
  NativeFile file_ = kNoFile;
  bool reading_ = false;
  bool write_failed_ = false;
  GrowingBuffer buffer_{kFirstBufferSize, kScratchBufferSize};
  std::size_t held_ = 0;  // writing: bytes in buffer_; reading: bytes in buffer_
  std::size_t next_ = 0;  // reading: next byte of buffer_
};

}  // namespace platform

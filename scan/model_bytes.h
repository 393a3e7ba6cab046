// scan: the model's bytes, read from their source in large blocks, the two ways stage 1
// reads them: as stored, for the copy, which drops carriage returns and ends at a byte 26
// itself; and one character at a time as text reading gives them (carriage returns dropped,
// a byte 26 ends the text), for the lines that open a binary vertex chunk, between which the
// chunk's raw bytes are read as stored.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/growing_buffer.h"

namespace scan {

// The model is read this many bytes at a time once its block has its full size: the block
// starts at platform::kFirstBufferSize and takes this size once a read fills it.
inline constexpr std::size_t kModelBlockSize = 1024 * 1024;

class ModelBytes {
 public:
  // Reads `source` from where it stands, at most `block_size` bytes a read (1 at least).
  ModelBytes(platform::ByteSource& source, std::size_t block_size);

  // The next bytes as stored, as many as the block holds in a row (at least one); empty at
  // the end of the model and once the text has ended.
  std::string_view peek();
  // Marks the first `count` bytes of the last peek as read.
  void consume(std::size_t count) { pos_ += count; }
  // The text ends at a byte 26 that the reader met: nothing after it is read.
  void end_text() { ended_ = true; }

  // The next character as text reading gives it, 0..255, or platform::kEndOfText.
  int next_char();
  // Up to `count` bytes as stored, carriage returns and bytes 26 among them; fewer only
  // where the model ends (none once the text has ended).
  std::size_t read_raw(char* out, std::size_t count);

 private:
  bool fill();

  platform::ByteSource& source_;
  platform::GrowingBuffer block_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;  // the end of the model, or a byte 26 read as text
};

}  // namespace scan

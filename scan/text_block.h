// scan: a block of text made in memory, with room past its end for copies that write whole
// vectors. Its memory starts small and takes the size the block is made for once the text
// outgrows that (more only for a text that asks for more).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/growing_buffer.h"
#include "scan/line_body.h"

namespace scan {

class TextBlock {
 public:
  // Room for `capacity` bytes at most, unless a text asks for more; at first for the copy of
  // a model block of the first size.
  explicit TextBlock(std::size_t capacity)
      : bytes_(platform::kFirstBufferSize + kLineBodySlack, capacity + kLineBodySlack) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  std::string_view view() const { return {bytes_.data(), size_}; }

  void append(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  // Where `count` more bytes, and kLineBodySlack past them, may be written; grow() then takes
  // those written.
  char* room(std::size_t count) {
    bytes_.reserve(size_ + count + kLineBodySlack, size_);
    return bytes_.data() + size_;
  }
  void grow(std::size_t count) { size_ += count; }

 private:
  platform::GrowingBuffer bytes_;
  std::size_t size_ = 0;
};

}  // namespace scan

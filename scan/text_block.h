// scan: a block of text made in memory, with room past its end for copies that write whole
// vectors.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "scan/line_body.h"

namespace scan {

class TextBlock {
 public:
  explicit TextBlock(std::size_t capacity) : bytes_(capacity + kLineBodySlack) {}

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
    if (size_ + count + kLineBodySlack > bytes_.size())
      bytes_.resize(size_ + count + kLineBodySlack);
    return bytes_.data() + size_;
  }
  void grow(std::size_t count) { size_ += count; }

 private:
  std::vector<char> bytes_;
  std::size_t size_ = 0;
};

}  // namespace scan

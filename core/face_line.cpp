// core: the material tag of a face line's rest.
#include "core/face_line.h"

#include <algorithm>
#include <cstring>

namespace core {

void TagScan::take_char(char c) {
  bool digit = c >= '0' && c <= '9';
  if (state_ == kInNumber && digit) {
    if (number_ == 0)
      canonical_ = false;  // a leading zero
    number_ = std::min(number_ * 10 + (c - '0'), kTagNumberCap);
    return;
  }
  if (state_ == kInNumber && c == ')') {
    if (canonical_ && (lowest_ == kNoTag || number_ < lowest_))
      lowest_ = number_;
    state_ = kSeek;
    return;
  }
  if (state_ == kAfterParenthesis && digit) {
    state_ = kInNumber;
    number_ = c - '0';
    canonical_ = true;
    return;
  }
  if (state_ == kAfterM && c == '(') {
    state_ = kAfterParenthesis;
    return;
  }
  state_ = c == 'M' ? kAfterM : kSeek;
}

// The stretches without an "M" are passed over at once while no tag has begun.
void TagScan::take(std::string_view span) {
  std::size_t i = 0;
  while (i < span.size()) {
    if (state_ == kSeek) {
      const void* m = std::memchr(span.data() + i, 'M', span.size() - i);
      if (m == nullptr)
        return;
      i = static_cast<std::size_t>(static_cast<const char*>(m) - span.data());
    }
    take_char(span[i++]);
  }
}

}  // namespace core

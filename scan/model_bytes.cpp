// scan: the model's bytes in blocks.
#include "scan/model_bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/text_file.h"

namespace scan {

ModelBytes::ModelBytes(platform::ByteSource& source, std::size_t block_size)
    : source_(source), block_(platform::kFirstBufferSize, block_size) {}

// The next bytes of the source; the block grows first when the last read filled it whole (or
// when it is not had yet).
bool ModelBytes::fill() {
  if (ended_)
    return false;
  if (len_ == block_.size())
    block_.grow(0);
  std::size_t n = source_.read(block_.data(), block_.size());
  if (n == 0) {
    ended_ = true;
    return false;
  }
  pos_ = 0;
  len_ = n;
  return true;
}

std::string_view ModelBytes::peek() {
  if (ended_)
    return {};
  if (pos_ == len_ && !fill())
    return {};
  return {block_.data() + pos_, len_ - pos_};
}

int ModelBytes::next_char() {
  for (;;) {
    if (ended_ || (pos_ == len_ && !fill()))
      return platform::kEndOfText;
    auto c = static_cast<unsigned char>(block_.data()[pos_++]);
    if (c == platform::kCarriageReturn)
      continue;
    if (c == platform::kEndOfFileMark) {
      ended_ = true;
      return platform::kEndOfText;
    }
    return c;
  }
}

std::size_t ModelBytes::read_raw(char* out, std::size_t count) {
  std::size_t stored = 0;
  while (stored < count && !ended_) {
    if (pos_ == len_ && !fill())
      break;
    std::size_t take = std::min(count - stored, len_ - pos_);
    std::memcpy(out + stored, block_.data() + pos_, take);
    pos_ += take;
    stored += take;
  }
  return stored;
}

}  // namespace scan

// transform: held bytes in memory, then in a scratch file. The scratch file is written
// through a buffer of its own at the offsets the bytes have, and is never emptied: held bytes
// that are cleared are written over, so that no file is cut short for each chunk.
#include "transform/held_bytes.h"

#include <algorithm>
#include <cstring>

namespace transform {

void HeldBytes::clear() {
  memory_.clear();
  size_ = 0;
  unwritten_.clear();
  spilled_ = false;
}

void HeldBytes::spill() {
  if (!file_.is_open() && !file_.open()) {
    failed_ = true;
    return;
  }
  spilled_ = true;
  unwritten_.swap(memory_);
  memory_.clear();
  memory_.shrink_to_fit();
}

void HeldBytes::write(std::string_view bytes) {
  if (failed_)
    return;
  size_ += bytes.size();
  if (!spilled_ && memory_.size() + bytes.size() <= kHeldInMemory) {
    memory_.append(bytes);
    return;
  }
  if (!spilled_)
    spill();
  if (failed_)
    return;
  unwritten_.append(bytes);
  if (unwritten_.size() >= kHeldWriteBlock)
    written_out();
}

bool HeldBytes::written_out() {
  if (unwritten_.empty() || failed_)
    return !failed_;
  std::uint64_t offset = size_ - unwritten_.size();
  if (!file_.write_at(offset, unwritten_))
    failed_ = true;
  unwritten_.clear();
  return !failed_;
}

std::string_view HeldBytes::view_at(std::uint64_t offset, std::vector<char>& buffer) {
  if (failed_ || offset >= size_)
    return {};
  if (!spilled_)
    return std::string_view(memory_).substr(static_cast<std::size_t>(offset));
  buffer.resize(kHeldReadBlock);
  std::size_t n = read_at(offset, buffer.data(), buffer.size());
  return std::string_view(buffer.data(), n);
}

std::size_t HeldBytes::read_at(std::uint64_t offset, char* out, std::size_t count) {
  if (failed_ || offset >= size_)
    return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (!spilled_) {
    std::memcpy(out, memory_.data() + offset, count);
    return count;
  }
  if (!written_out())
    return 0;
  std::size_t n = file_.read_at(offset, out, count);
  if (n < count)
    failed_ = true;
  return n;
}

}  // namespace transform

// core: texts of any length in bounded memory.
#include "core/long_text.h"

namespace core {

void LongText::append(std::string_view bytes) {
  if (!spilled_) {
    std::size_t room = kLongTextInMemory - head_.size();
    if (bytes.size() <= room) {
      head_.append(bytes);
      return;
    }
    head_.append(bytes.substr(0, room));
    bytes.remove_prefix(room);
    spilled_ = true;
    if (!tail_.is_open() && !tail_.open())
      failed_ = true;
  }
  if (!failed_)
    tail_.write(bytes);
}

void LongText::clear() {
  head_.clear();
  if (spilled_ && !failed_ && !tail_.clear())
    failed_ = true;
  spilled_ = false;
}

bool LongText::write_to(platform::TextFile* file) {
  platform::write_text(file, head_);
  if (!spilled_)
    return true;
  if (failed_ || !tail_.start_reading())
    return false;
  for (std::string_view block = tail_.read_block(); !block.empty(); block = tail_.read_block())
    platform::write_text(file, block);
  return true;
}

}  // namespace core

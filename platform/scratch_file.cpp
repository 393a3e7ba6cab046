// platform: scratch files over the system's binary file calls (system_file.h).
#include "platform/scratch_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/system_file.h"

namespace platform {

ScratchFile::~ScratchFile() {
  close();
}

bool ScratchFile::open() {
  close();
  file_ = system_file::open_scratch();
  if (file_ == kNoFile)
    return false;
  reading_ = false;
  write_failed_ = false;
  held_ = 0;
  next_ = 0;
  return true;
}

void ScratchFile::flush() {
  if (held_ > 0 && !system_file::write_all(file_, buffer_.data(), held_))
    write_failed_ = true;
  held_ = 0;
}

// Bytes of the full buffer's size or more, when nothing is held, go out at once. A full
// buffer grows, keeping what it holds, until it has its full size, and is written out then.
void ScratchFile::write_through(std::string_view bytes) {
  while (!bytes.empty()) {
    if (held_ == 0 && bytes.size() >= kScratchBufferSize) {
      if (!system_file::write_all(file_, bytes.data(), bytes.size()))
        write_failed_ = true;
      return;
    }
    if (held_ == buffer_.size()) {
      if (buffer_.at_full_size())
        flush();
      else
        buffer_.grow(held_);
    }
    std::size_t n = std::min(bytes.size(), buffer_.size() - held_);
    std::memcpy(buffer_.data() + held_, bytes.data(), n);
    held_ += n;
    bytes.remove_prefix(n);
  }
}

bool ScratchFile::written() {
  if (!reading_)
    flush();
  return !write_failed_;
}

bool ScratchFile::start_reading() {
  if (!reading_)
    flush();
  reading_ = true;
  held_ = 0;
  next_ = 0;
  return !write_failed_ && system_file::rewind_file(file_);
}

// The buffer grows first when the last read filled it whole (or when it is not had yet).
bool ScratchFile::refill() {
  if (held_ == buffer_.size())
    buffer_.grow(0);
  long n = system_file::read_some(file_, buffer_.data(), buffer_.size());
  if (n <= 0)
    return false;
  held_ = static_cast<std::size_t>(n);
  next_ = 0;
  return true;
}

std::string_view ScratchFile::read_block() {
  for (;;) {
    if (next_ < held_) {
      std::string_view block(buffer_.data() + next_, held_ - next_);
      next_ = held_;
      return block;
    }
    if (!refill())
      return {};
  }
}

bool ScratchFile::read_line(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (next_ == held_ && !refill())
      return any;
    any = true;
    const char* start = buffer_.data() + next_;
    const void* end = std::memchr(start, '\n', held_ - next_);
    if (end != nullptr) {
      std::size_t n = static_cast<std::size_t>(static_cast<const char*>(end) - start);
      line.append(start, n);
      next_ += n + 1;
      return true;
    }
    line.append(start, held_ - next_);
    next_ = held_;
  }
}

std::size_t ScratchFile::read_at(std::uint64_t offset, char* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    long n = system_file::read_at(file_, offset + got, out + got, count - got);
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool ScratchFile::write_at(std::uint64_t offset, std::string_view bytes) {
  return system_file::write_at(file_, offset, bytes.data(), bytes.size());
}

OwnedTextFile ScratchFile::hand_over_for_reading() {
  if (!is_open())
    return {};
  bool ready = start_reading();
  NativeFile native = file_;
  file_ = kNoFile;
  close();
  if (!ready) {
    system_file::close_file(native);
    return {};
  }
  return OwnedTextFile(text_file_for_reading(native));
}

bool ScratchFile::clear() {
  reading_ = false;
  held_ = 0;
  next_ = 0;
  write_failed_ = false;
  return system_file::empty_file(file_);
}

void ScratchFile::close() {
  if (file_ != kNoFile)
    system_file::close_file(file_);
  file_ = kNoFile;
  buffer_.release();
}

}  // namespace platform

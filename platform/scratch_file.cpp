// platform: scratch files over POSIX descriptors.
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr const char* kFallbackDirectory = "/tmp";
constexpr const char* kNameTemplate = "/mqo2srf-scratch-XXXXXX";

int unnamed_file_in(const std::string& directory) {
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Where O_TMPFILE is not supported: a file made under a fresh name and unlinked at once.
int unlinked_file_in(const std::string& directory) {
  std::string name = directory + kNameTemplate;
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0)
    ::unlink(name.c_str());
  return fd;
}

std::string temporary_directory() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen != nullptr && *chosen != '\0' ? chosen : kFallbackDirectory;
}

}  // namespace

ScratchFile::~ScratchFile() {
  close();
}

bool ScratchFile::open() {
  close();
  // The current directory first, where the work files are; never under a name there.
  fd_ = unnamed_file_in(".");
  if (fd_ < 0)
    fd_ = unnamed_file_in(temporary_directory());
  if (fd_ < 0)
    fd_ = unlinked_file_in(temporary_directory());
  if (fd_ < 0)
    return false;
  buffer_.resize(kScratchBufferSize);
  reading_ = false;
  write_failed_ = false;
  held_ = 0;
  next_ = 0;
  return true;
}

void ScratchFile::flush() {
  std::size_t done = 0;
  while (done < held_) {
    ssize_t n = ::write(fd_, buffer_.data() + done, held_ - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      write_failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  held_ = 0;
}

void ScratchFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (held_ == buffer_.size())
      flush();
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
  return !write_failed_ && ::lseek(fd_, 0, SEEK_SET) == 0;
}

std::string_view ScratchFile::read_block() {
  for (;;) {
    if (next_ < held_) {
      std::string_view block(buffer_.data() + next_, held_ - next_);
      next_ = held_;
      return block;
    }
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return {};
    held_ = static_cast<std::size_t>(n);
    next_ = 0;
  }
}

bool ScratchFile::read_line(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (next_ == held_) {
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return any;
      held_ = static_cast<std::size_t>(n);
      next_ = 0;
    }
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

bool ScratchFile::clear() {
  reading_ = false;
  held_ = 0;
  next_ = 0;
  write_failed_ = false;
  return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

void ScratchFile::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
}

}  // namespace platform

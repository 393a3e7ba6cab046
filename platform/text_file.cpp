// platform: text-mode files over POSIX descriptors.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

// Texts shorter than this are copied character by character; longer ones in runs between
// their line feeds.
constexpr std::size_t kShortText = 16;

bool holds_nul(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

void flush_buffer(TextFile* file) {
  std::size_t done = 0;
  while (done < file->pos) {
    ssize_t n = ::write(file->fd, file->buf + done, file->pos - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      file->write_failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  file->pos = 0;
}

void put_byte(TextFile* file, char c) {
  if (file->pos == kTextFileBufferSize)
    flush_buffer(file);
  file->buf[file->pos++] = c;
}

bool fill_buffer(TextFile* file) {
  for (;;) {
    ssize_t n = ::read(file->fd, file->buf, kTextFileBufferSize);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    file->pos = 0;
    file->len = static_cast<std::size_t>(n);
    return true;
  }
}

}  // namespace

TextFile* open_text_file(std::string_view name, TextMode mode) {
  if (name.empty() || holds_nul(name))
    return nullptr;
  std::string path(name);
  int flags = mode == TextMode::kRead ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
  // Without O_NONBLOCK a FIFO would block the open until a peer came, without end.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0)
    return nullptr;
  struct stat st;
  bool usable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  // Only a regular file has an end to read to: a FIFO or a device such as /dev/zero does not.
  if (usable && mode == TextMode::kRead && !S_ISREG(st.st_mode))
    usable = false;
  if (usable)
    usable = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  if (!usable) {
    ::close(fd);
    return nullptr;
  }
  auto* file = new TextFile;
  file->fd = fd;
  file->mode = mode;
  return file;
}

bool close_text_file(TextFile* file) {
  if (file == nullptr)
    return true;
  if (file->mode == TextMode::kWrite)
    flush_buffer(file);
  bool ok = !file->write_failed;
  if (::close(file->fd) != 0 && file->mode == TextMode::kWrite)
    ok = false;
  delete file;
  return ok;
}

bool flush_text_file(TextFile* file) {
  flush_buffer(file);
  return !file->write_failed;
}

int read_text_char(TextFile* file) {
  for (;;) {
    if (file->at_end)
      return kEndOfText;
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      return kEndOfText;
    }
    auto c = static_cast<unsigned char>(file->buf[file->pos++]);
    if (c == kCarriageReturn)
      continue;
    if (c == kEndOfFileMark) {
      file->at_end = true;
      return kEndOfText;
    }
    return c;
  }
}

std::string_view read_text_block(TextFile* file) {
  for (;;) {
    if (file->at_end)
      return {};
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      return {};
    }
    const char* start = file->buf + file->pos;
    std::size_t available = file->len - file->pos;
    std::size_t n = 0;
    while (n < available && static_cast<unsigned char>(start[n]) != kCarriageReturn &&
           static_cast<unsigned char>(start[n]) != kEndOfFileMark)
      ++n;
    if (n > 0) {
      file->pos += n;
      return {start, n};
    }
    ++file->pos;
    if (static_cast<unsigned char>(start[0]) == kEndOfFileMark) {
      file->at_end = true;
      return {};
    }
  }
}

namespace {

void put_bytes(TextFile* file, const char* bytes, std::size_t size) {
  while (size > 0) {
    if (file->pos == kTextFileBufferSize)
      flush_buffer(file);
    std::size_t n = std::min(size, kTextFileBufferSize - file->pos);
    std::memcpy(file->buf + file->pos, bytes, n);
    file->pos += n;
    bytes += n;
    size -= n;
  }
}

}  // namespace

void write_text(TextFile* file, std::string_view text) {
  if (text.size() < kShortText) {
    for (char c : text) {
      if (c == '\n')
        put_byte(file, static_cast<char>(kCarriageReturn));
      put_byte(file, c);
    }
    return;
  }
  while (!text.empty()) {
    std::size_t line_feed = text.find('\n');
    std::size_t run = line_feed == std::string_view::npos ? text.size() : line_feed;
    put_bytes(file, text.data(), run);
    if (line_feed == std::string_view::npos)
      break;
    put_byte(file, static_cast<char>(kCarriageReturn));
    put_byte(file, '\n');
    text.remove_prefix(run + 1);
  }
}

void remove_file(std::string_view name) {
  if (name.empty() || holds_nul(name))
    return;
  std::string path(name);
  ::unlink(path.c_str());  // unlink never removes a directory
}

bool name_exists(std::string_view name) {
  if (name.empty() || holds_nul(name))
    return false;
  std::string path(name);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool names_regular_file(std::string_view name) {
  if (name.empty() || holds_nul(name))
    return false;
  std::string path(name);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool names_open_file(const TextFile* open_file, std::string_view name) {
  if (open_file == nullptr || name.empty() || holds_nul(name))
    return false;
  struct stat open_st, name_st;
  std::string path(name);
  if (::fstat(open_file->fd, &open_st) != 0 || ::stat(path.c_str(), &name_st) != 0)
    return false;
  return open_st.st_dev == name_st.st_dev && open_st.st_ino == name_st.st_ino;
}

}  // namespace platform

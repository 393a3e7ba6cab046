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
    file->text_end = 0;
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

TextFile* create_fresh_text_file(std::string_view name) {
  if (name.empty() || holds_nul(name))
    return nullptr;
  std::string path(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return nullptr;
    ::unlink(path.c_str());
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  auto* file = new TextFile;
  file->fd = fd;
  file->mode = TextMode::kWrite;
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

std::string_view peek_text(TextFile* file) {
  for (;;) {
    if (file->at_end)
      return {};
    if (file->pos < file->text_end)
      return {file->buf + file->pos, file->text_end - file->pos};
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      return {};
    }
    auto c = static_cast<unsigned char>(file->buf[file->pos]);
    if (c == kCarriageReturn) {
      ++file->pos;
      continue;
    }
    if (c == kEndOfFileMark) {
      file->at_end = true;
      return {};
    }
    const char* from = file->buf + file->pos;
    std::size_t held = file->len - file->pos;
    const void* cr = std::memchr(from, kCarriageReturn, held);
    std::size_t end =
        cr == nullptr ? held : static_cast<std::size_t>(static_cast<const char*>(cr) - from);
    const void* mark = std::memchr(from, kEndOfFileMark, end);
    if (mark != nullptr)
      end = static_cast<std::size_t>(static_cast<const char*>(mark) - from);
    file->text_end = file->pos + end;
  }
}

void consume_text(TextFile* file, std::size_t count) {
  file->pos += count;
}

std::string_view read_text_block(TextFile* file) {
  std::string_view block = peek_text(file);
  consume_text(file, block.size());
  return block;
}

std::size_t read_raw_bytes(TextFile* file, char* out, std::size_t count) {
  std::size_t stored = 0;
  while (stored < count && !file->at_end) {
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      break;
    }
    std::size_t take = std::min(count - stored, file->len - file->pos);
    std::memcpy(out + stored, file->buf + file->pos, take);
    file->pos += take;
    stored += take;
  }
  return stored;
}

// Copies a run of bytes without line feeds into the buffer, flushing as it fills.
void put_bytes(TextFile* file, std::string_view bytes) {
  while (!bytes.empty()) {
    if (file->pos == kTextFileBufferSize)
      flush_buffer(file);
    std::size_t take = std::min(bytes.size(), kTextFileBufferSize - file->pos);
    std::memcpy(file->buf + file->pos, bytes.data(), take);
    file->pos += take;
    bytes.remove_prefix(take);
  }
}

void write_text(TextFile* file, std::string_view text) {
  for (;;) {
    std::size_t line_feed = text.find('\n');
    if (line_feed == std::string_view::npos) {
      put_bytes(file, text);
      return;
    }
    put_bytes(file, text.substr(0, line_feed));
    put_byte(file, static_cast<char>(kCarriageReturn));
    put_byte(file, '\n');
    text.remove_prefix(line_feed + 1);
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

bool names_directory(std::string_view name) {
  if (name.empty() || holds_nul(name))
    return false;
  std::string path(name);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

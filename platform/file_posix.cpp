// platform: the file calls over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system_file.h"

namespace platform::system_file {
namespace {

constexpr const char* kFallbackDirectory = "/tmp";
constexpr const char* kNameTemplate = "/mqo2srf-scratch-XXXXXX";
// Read and write for the owner alone: work files and scratch files hold the user's model.
constexpr mode_t kPrivateMode = 0600;

int unnamed_file_in(const std::string& directory) {
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode);
}

// Where O_TMPFILE is not supported: a file made under a fresh name and unlinked at once
// (mkostemp makes it with mode 0600).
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

constexpr std::size_t kErrorTextSize = 256;

// strerror_r is the GNU one, which returns its text (not always in the buffer), or the XSI
// one, which fills the buffer, as the C library chooses.
[[maybe_unused]] const char* error_text_of(const char* returned, const char*) {
  return returned;
}
[[maybe_unused]] const char* error_text_of(int, const char* buffer) {
  return buffer;
}

// Why an open descriptor is no file of the kind `mode` takes; kNoFileError when it is one.
int unusable_kind(int fd, TextMode mode) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return errno;
  if (S_ISDIR(st.st_mode))
    return EISDIR;
  // Only a regular file has an end to read to: a FIFO or a device such as /dev/zero does not.
  if (mode == TextMode::kRead && !S_ISREG(st.st_mode))
    return kNotRegularFileError;
  return kNoFileError;
}

}  // namespace

NativeFile open_file(std::string_view name, TextMode mode, int& error) {
  std::string path(name);
  int flags = mode == TextMode::kRead ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
  // Without O_NONBLOCK a FIFO would block the open until a peer came, without end.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    error = errno;
    return kNoFile;
  }
  error = unusable_kind(fd, mode);
  if (error == kNoFileError && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  if (error != kNoFileError) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

NativeFile create_private(std::string_view name, int& error) {
  std::string path(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = EISDIR;
      return kNoFile;
    }
    ::unlink(path.c_str());
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
  if (fd < 0) {
    error = errno;
    return kNoFile;
  }
  return fd;
}

int last_error() {
  return errno;
}

std::string system_error_text(int error) {
  char text[kErrorTextSize] = {};
  return error_text_of(::strerror_r(error, text, sizeof text), text);
}

NativeFile open_scratch() {
  // The current directory first, where the work files are; never under a name there.
  int fd = unnamed_file_in(".");
  if (fd < 0)
    fd = unnamed_file_in(temporary_directory());
  if (fd < 0)
    fd = unlinked_file_in(temporary_directory());
  return fd < 0 ? kNoFile : fd;
}

bool rewind_file(NativeFile file) {
  return ::lseek(static_cast<int>(file), 0, SEEK_SET) == 0;
}

bool empty_file(NativeFile file) {
  return ::ftruncate(static_cast<int>(file), 0) == 0 && rewind_file(file);
}

long read_some(NativeFile file, char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(file), buffer, capacity);
    if (n < 0 && errno == EINTR)
      continue;
    return n < 0 ? kFailed : static_cast<long>(n);
  }
}

long write_some(NativeFile file, const char* bytes, std::size_t length) {
  for (;;) {
    ssize_t n = ::write(static_cast<int>(file), bytes, length);
    if (n < 0 && errno == EINTR)
      continue;
    return n <= 0 ? kFailed : static_cast<long>(n);
  }
}

long read_at(NativeFile file, std::uint64_t offset, char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t n = ::pread(static_cast<int>(file), buffer, capacity, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR)
      continue;
    return n < 0 ? kFailed : static_cast<long>(n);
  }
}

bool write_at(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::pwrite(static_cast<int>(file), bytes, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool close_file(NativeFile file) {
  return ::close(static_cast<int>(file)) == 0;
}

void remove_name(std::string_view name) {
  std::string path(name);
  ::unlink(path.c_str());  // unlink never removes a directory
}

bool name_exists(std::string_view name) {
  std::string path(name);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool names_directory(std::string_view name) {
  std::string path(name);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool names_file(NativeFile file, std::string_view name) {
  struct stat open_st, name_st;
  std::string path(name);
  if (::fstat(static_cast<int>(file), &open_st) != 0 || ::stat(path.c_str(), &name_st) != 0)
    return false;
  return open_st.st_dev == name_st.st_dev && open_st.st_ino == name_st.st_ino;
}

}  // namespace platform::system_file

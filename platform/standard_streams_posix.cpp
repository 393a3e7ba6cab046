// platform (POSIX): /dev/null, or a pipe, on each standard descriptor that is closed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.h"

namespace platform {
namespace {

constexpr const char* kEmptyDevice = "/dev/null";
constexpr int kPipeReadEnd = 0;
constexpr int kPipeWriteEnd = 1;

bool is_closed(int fd) {
  return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// A descriptor for the standard stream `fd`: reading gives the end at once, writing goes
// nowhere (or fails, as to a reader gone, which the program bears). -1 when none can be had.
int harmless_descriptor(int fd) {
  int device = ::open(kEmptyDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (device >= 0)
    return device;
  int ends[2];
  if (::pipe(ends) != 0)
    return -1;
  int kept = fd == STDIN_FILENO ? kPipeReadEnd : kPipeWriteEnd;
  ::close(ends[1 - kept]);
  return ends[kept];
}

}  // namespace

void claim_standard_streams() {
  // In order, so that each new descriptor takes the lowest one free, the closed one itself.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!is_closed(fd))
      continue;
    int harmless = harmless_descriptor(fd);
    if (harmless > fd) {
      ::dup2(harmless, fd);
      ::close(harmless);
    }
  }
}

}  // namespace platform

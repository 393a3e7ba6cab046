// platform (POSIX): the interrupt guard of a conversion and the lock of the current
// directory, an flock on a descriptor of the directory itself.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/conversion_guard.h"
#include "platform/signal_state_posix.h"

namespace platform {
namespace {

// The interrupts a conversion cleans up after; SIGQUIT keeps its core dump.
constexpr int kConversionSignals[] = {SIGINT, SIGTERM, SIGHUP};

int slot_of(int sig) {
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (kEndingSignals[i] == sig)
      return i;
  }
  return 0;
}

}  // namespace

void begin_guarded_conversion(GuardedFiles& files, const char* message, ConsoleStream stream) {
  files.count = 0;
  g_signal_state.interrupt_message = message;
  g_signal_state.interrupt_descriptor =
      stream == ConsoleStream::kError ? STDERR_FILENO : STDOUT_FILENO;
  g_signal_state.guarded_files = &files;
  for (int sig : kConversionSignals)
    catch_ending_signal(sig, &g_signal_state.actions_before_conversion[slot_of(sig)]);
}

void guard_created_file(std::string_view name) {
  GuardedFiles* files = g_signal_state.guarded_files;
  if (files != nullptr)
    add_guarded_name(*files, name);
}

void end_guarded_conversion() {
  for (int sig : kConversionSignals)
    sigaction(sig, &g_signal_state.actions_before_conversion[slot_of(sig)], nullptr);
  g_signal_state.guarded_files = nullptr;
  g_signal_state.interrupt_message = nullptr;
}

LockAttempt try_lock_current_directory(DirectoryLock& lock) {
  unlock_directory(lock);
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return LockAttempt::kUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock.handle = fd;
    return LockAttempt::kTaken;
  }
  if (errno == EWOULDBLOCK) {
    lock.handle = fd;  // kept open for the wait
    return LockAttempt::kBusy;
  }
  close(fd);
  return LockAttempt::kUnavailable;
}

bool wait_for_directory_lock(DirectoryLock& lock) {
  if (lock.handle == kNoDirectoryLock)
    return false;
  int fd = static_cast<int>(lock.handle);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      unlock_directory(lock);
      return false;
    }
  }
  return true;
}

void unlock_directory(DirectoryLock& lock) {
  if (lock.handle == kNoDirectoryLock)
    return;
  close(static_cast<int>(lock.handle));  // closing the descriptor lets the lock go
  lock.handle = kNoDirectoryLock;
}

}  // namespace platform

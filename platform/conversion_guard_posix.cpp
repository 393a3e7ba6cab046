// platform (POSIX): the interrupt guard of a conversion, and the lock of a directory, an
// flock on a private lock file in it.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/conversion_guard.h"
#include "platform/signal_state_posix.h"

namespace platform {
namespace {

// Read and write for the owner alone: no other user can open the file, and so none can
// take its lock.
constexpr mode_t kLockFileMode = 0600;
// How often a waiting conversion tries the lock again.
constexpr std::chrono::milliseconds kLockRetryInterval{10};
// Tries in a row within one attempt, each after the lock file changed under the name.
constexpr int kLockFileTries = 16;

// True when the lock file's name in `dir` still holds the file open on `fd`: a holder removes
// the file as it lets the lock go, so a lock taken on a file no longer under the name is none.
bool still_named(int dir, int fd) {
  struct stat open_st, named_st;
  return ::fstat(fd, &open_st) == 0 &&
         ::fstatat(dir, kDirectoryLockName, &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

// The lock file in `dir`, made anew or as it stands: -1 (with errno) when it cannot be opened.
int open_lock_file(int dir) {
  int fd = ::openat(dir, kDirectoryLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    kLockFileMode);
  if (fd >= 0) {
    // Whatever the file creation mask, its owner must be able to open it again.
    static_cast<void>(::fchmod(fd, kLockFileMode));
    return fd;
  }
  if (errno != EEXIST)
    return -1;
  // O_NONBLOCK: a FIFO under the name must not hold the open up.
  return ::openat(dir, kDirectoryLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

enum class Refusal { kTryAgain, kBusy, kUnavailable };

// Why the lock file in `dir` could not be opened (`error`): a file of another user's
// conversion is a lock held; what no conversion makes (a link, a FIFO) is removed, as a work
// file's name is cleared; a directory under the name, or a directory that takes no file,
// cannot be locked.
Refusal refusal_of_open(int dir, int error) {
  struct stat st;
  if (::fstatat(dir, kDirectoryLockName, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT && error == ENOENT ? Refusal::kTryAgain : Refusal::kUnavailable;
  if (S_ISDIR(st.st_mode))
    return Refusal::kUnavailable;
  if (!S_ISREG(st.st_mode)) {
    ::unlinkat(dir, kDirectoryLockName, 0);
    return Refusal::kTryAgain;
  }
  return error == EACCES ? Refusal::kBusy : Refusal::kUnavailable;
}

LockAttempt attempt_lock(DirectoryLock& lock) {
  int dir = static_cast<int>(lock.directory);
  for (int tries = 0; tries < kLockFileTries; ++tries) {
    int fd = open_lock_file(dir);
    if (fd < 0) {
      Refusal refusal = refusal_of_open(dir, errno);
      if (refusal == Refusal::kTryAgain)
        continue;
      return refusal == Refusal::kBusy ? LockAttempt::kBusy : LockAttempt::kUnavailable;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      ::unlinkat(dir, kDirectoryLockName, 0);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? LockAttempt::kBusy : LockAttempt::kUnavailable;
    }
    if (!still_named(dir, fd)) {
      ::close(fd);
      continue;
    }
    lock.handle = fd;
    guard_created_file(kDirectoryLockName, lock.directory);
    return LockAttempt::kTaken;
  }
  return LockAttempt::kBusy;
}

// One more try on the directory the lock already has. The lock file is made, locked and
// entered in the table with interrupts held back, so that an interrupt never leaves a file
// that this conversion made and did not know of.
LockAttempt try_lock_again(DirectoryLock& lock) {
  hold_interrupts();
  LockAttempt attempt = attempt_lock(lock);
  release_interrupts();
  return attempt;
}

}  // namespace

void begin_guarded_conversion(GuardedFiles& files, const char* message, ConsoleStream stream) {
  files.count = 0;
  provide_alternate_stack();
  g_signal_state.interrupt_message = message;
  g_signal_state.interrupt_descriptor =
      stream == ConsoleStream::kError ? STDERR_FILENO : STDOUT_FILENO;
  g_signal_state.guarded_files = &files;
  catch_ending_signals(g_signal_state.actions_before_conversion);
}

void guard_created_file(std::string_view name, std::intptr_t directory) {
  GuardedFiles* files = g_signal_state.guarded_files;
  if (files != nullptr)
    add_guarded_name(*files, name, directory);
}

void forget_created_file(std::string_view name, std::intptr_t directory) {
  GuardedFiles* files = g_signal_state.guarded_files;
  if (files != nullptr)
    drop_guarded_name(*files, name, directory);
}

void end_guarded_conversion() {
  restore_ending_signals(g_signal_state.actions_before_conversion);
  g_signal_state.guarded_files = nullptr;
  g_signal_state.interrupt_message = nullptr;
}

void hold_interrupts() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &g_signal_state.mask_before_hold);
}

void release_interrupts() {
  pthread_sigmask(SIG_SETMASK, &g_signal_state.mask_before_hold, nullptr);
}

LockAttempt try_lock_directory(DirectoryLock& lock, std::string_view directory) {
  unlock_directory(lock);
  std::string path = directory.empty() ? std::string(".") : std::string(directory);
  if (path.find('\0') != std::string::npos)
    return LockAttempt::kUnavailable;
  int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return LockAttempt::kUnavailable;
  lock.directory = dir;
  LockAttempt attempt = try_lock_again(lock);
  if (attempt == LockAttempt::kUnavailable)
    unlock_directory(lock);
  return attempt;
}

LockAttempt wait_for_directory_lock(DirectoryLock& lock, std::chrono::milliseconds longest) {
  if (lock.directory == kNoDirectoryLock)
    return LockAttempt::kUnavailable;
  auto deadline = std::chrono::steady_clock::now() + longest;
  for (;;) {
    LockAttempt attempt = try_lock_again(lock);
    auto now = std::chrono::steady_clock::now();
    if (attempt == LockAttempt::kUnavailable)
      unlock_directory(lock);
    if (attempt != LockAttempt::kBusy || now >= deadline)
      return attempt;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLockRetryInterval, deadline - now));
  }
}

void unlock_directory(DirectoryLock& lock) {
  int dir = static_cast<int>(lock.directory);
  if (lock.handle != kNoDirectoryLock) {
    int fd = static_cast<int>(lock.handle);
    // Removed while it is still held, so that whoever opened it meanwhile finds it gone.
    if (still_named(dir, fd))
      ::unlinkat(dir, kDirectoryLockName, 0);
    forget_created_file(kDirectoryLockName, lock.directory);
    ::close(fd);  // closing the descriptor lets the lock go
    lock.handle = kNoDirectoryLock;
  }
  if (dir >= 0)
    ::close(dir);
  lock.directory = kNoDirectoryLock;
}

}  // namespace platform

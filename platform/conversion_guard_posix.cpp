// platform (POSIX): the interrupt guard of a conversion, and the lock of a directory, a
// record lock on a lock file in it that only those who may write the directory can open.
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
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

// The lock file is open to read and write for its owner, and for the group and the others
// where the directory lets them write: every user who may write the directory may take a
// lock over that its holder left behind, and nobody else may even open the file.
constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
constexpr mode_t kOthersReadWrite = S_IROTH | S_IWOTH;
// How often a waiting conversion tries the lock again.
constexpr std::chrono::milliseconds kLockRetryInterval{10};
// Tries in a row within one attempt, each after the lock file changed under the name.
constexpr int kLockFileTries = 16;
// Room for the user database's entry of a lock file's owner.
constexpr std::size_t kUserEntrySize = 4096;

// The lock file's mode in a directory of mode `directory_mode`.
mode_t lock_file_mode(mode_t directory_mode) {
  mode_t mode = kOwnerReadWrite;
  if (directory_mode & S_IWGRP)
    mode |= kGroupReadWrite;
  if (directory_mode & S_IWOTH)
    mode |= kOthersReadWrite;
  return mode;
}

// A lock file of this process's making gets the mode the directory gives it, whatever the
// file creation mask, and the directory's group, where the group may write there (a
// directory whose new files take its group has given it already).
void follow_directory(int fd, const struct stat& directory) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())
    return;
  if ((directory.st_mode & S_IWGRP) && st.st_gid != directory.st_gid)
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), directory.st_gid));
  static_cast<void>(::fchmod(fd, lock_file_mode(directory.st_mode)));
}

// True when the lock file's name in `dir` still holds the file open on `fd`: a holder removes
// the file as it lets the lock go, so a lock taken on a file no longer under the name is none.
bool still_named(int dir, int fd) {
  struct stat open_st, named_st;
  return ::fstat(fd, &open_st) == 0 &&
         ::fstatat(dir, kDirectoryLockName, &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

// The lock file in `dir`, made anew or as it stands, open for writing, which the record lock
// needs: -1 (with errno) when it cannot be opened.
int open_lock_file(int dir, const struct stat& directory) {
  int fd = ::openat(dir, kDirectoryLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    lock_file_mode(directory.st_mode));
  if (fd >= 0) {
    follow_directory(fd, directory);
    return fd;
  }
  if (errno != EEXIST)
    return -1;
  // O_NONBLOCK: a FIFO under the name must not hold the open up.
  return ::openat(dir, kDirectoryLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// "bob (uid 1001)", or "uid 1001" for a user the system has no name for.
std::string user_description(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  struct passwd entry, *found = nullptr;
  char buffer[kUserEntrySize];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    text = std::string(found->pw_name) + " (" + text + ")";
  return text;
}

// Why the lock file in `dir` could not be opened (`error`): a file of another user's that
// this user may not open cannot be judged; what no conversion makes (a link, a FIFO) is
// removed, as a work file's name is cleared; a directory under the name, or a directory that
// takes no file, cannot be locked.
LockAttempt refusal_of_open(DirectoryLock& lock, int error, bool& try_again) {
  int dir = static_cast<int>(lock.directory);
  try_again = false;
  struct stat st;
  if (::fstatat(dir, kDirectoryLockName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    try_again = errno == ENOENT && error == ENOENT;
    return LockAttempt::kUnavailable;
  }
  if (S_ISDIR(st.st_mode))
    return LockAttempt::kUnavailable;
  if (!S_ISREG(st.st_mode)) {
    ::unlinkat(dir, kDirectoryLockName, 0);
    try_again = true;
    return LockAttempt::kUnavailable;
  }
  if (error != EACCES)
    return LockAttempt::kUnavailable;
  lock.foreign_owner = user_description(st.st_uid);
  return LockAttempt::kForeign;
}

// A record lock of the whole file, which only a descriptor open for writing can take, and
// which the system lets go when the file's last descriptor closes or its holder ends. Taken on
// the open file itself (not on the process), so that two locks of one process keep each other
// out as two processes do.
bool lock_whole_file(int fd, int& error) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0)
    return true;
  error = errno;
  return false;
}

LockAttempt attempt_lock(DirectoryLock& lock) {
  int dir = static_cast<int>(lock.directory);
  struct stat directory;
  if (::fstat(dir, &directory) != 0)
    return LockAttempt::kUnavailable;
  for (int tries = 0; tries < kLockFileTries; ++tries) {
    int fd = open_lock_file(dir, directory);
    if (fd < 0) {
      bool try_again = false;
      LockAttempt refusal = refusal_of_open(lock, errno, try_again);
      if (try_again)
        continue;
      return refusal;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      ::unlinkat(dir, kDirectoryLockName, 0);
      continue;
    }
    int error = 0;
    if (!lock_whole_file(fd, error)) {
      ::close(fd);
      return error == EAGAIN || error == EACCES ? LockAttempt::kBusy : LockAttempt::kUnavailable;
    }
    if (!still_named(dir, fd)) {
      ::close(fd);
      continue;
    }
    follow_directory(fd, directory);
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
  lock.foreign_owner.clear();
  LockAttempt attempt = try_lock_again(lock);
  if (attempt != LockAttempt::kTaken && attempt != LockAttempt::kBusy)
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
    if (attempt != LockAttempt::kTaken && attempt != LockAttempt::kBusy)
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

// platform: the guard of a conversion in the directory in memory (memory_files.h). An
// interrupt could remove nothing of that directory that outlives the process, so no signal is
// caught: the process ends as it would without a conversion, and a fuzzer's own timer and
// interrupt reports keep working. The guarded names are still recorded, so that the table
// holds what the real backends' handlers would remove. The directory lock is a lock file in
// the directory, as on POSIX, held by this process alone.
#include <string>
#include <thread>

#include "platform/conversion_guard.h"
#include "platform/memory_files.h"

namespace platform {
namespace {

struct GuardState {
  GuardedFiles* files = nullptr;
  memory_files::NodeRef lock_file;  // the lock file while a lock is held
};

GuardState& guard_state() {
  static GuardState s;
  return s;
}

}  // namespace

void begin_guarded_conversion(GuardedFiles& files, const char*, ConsoleStream) {
  files.count = 0;
  guard_state().files = &files;
}

void guard_created_file(std::string_view name) {
  GuardedFiles* files = guard_state().files;
  if (files != nullptr)
    add_guarded_name(*files, name);
}

void end_guarded_conversion() {
  guard_state().files = nullptr;
}

void hold_interrupts() {}

void release_interrupts() {}

LockAttempt try_lock_directory(DirectoryLock& lock, std::string_view directory) {
  unlock_directory(lock);
  lock.directory = directory;
  std::string path = lock_file_path(lock);
  GuardState& state = guard_state();
  memory_files::NodeRef held = memory_files::find(path);
  if (held && held->directory)
    return LockAttempt::kUnavailable;
  if (state.lock_file && held == state.lock_file)
    return LockAttempt::kBusy;
  // A lock file that nobody holds (left by a conversion that ended without letting it go) is
  // taken as it stands, as the POSIX backend takes a lock file whose holder has gone.
  state.lock_file = held ? held : memory_files::make_node();
  memory_files::link(path, state.lock_file);
  lock.handle = static_cast<std::intptr_t>(state.lock_file->identity);
  guard_created_file(path);
  return LockAttempt::kTaken;
}

LockAttempt wait_for_directory_lock(DirectoryLock& lock, std::chrono::milliseconds longest) {
  LockAttempt attempt = try_lock_directory(lock, std::string(lock.directory));
  // Only this process could let it go, and it is waiting here: the wait ends at its limit.
  if (attempt == LockAttempt::kBusy)
    std::this_thread::sleep_for(longest);
  return attempt;
}

void unlock_directory(DirectoryLock& lock) {
  if (lock.handle == kNoDirectoryLock)
    return;
  GuardState& state = guard_state();
  std::string path = lock_file_path(lock);
  if (state.lock_file && memory_files::find(path) == state.lock_file)
    memory_files::unlink(path);
  state.lock_file = nullptr;
  lock.handle = kNoDirectoryLock;
}

}  // namespace platform

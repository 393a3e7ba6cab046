// platform: the guard of a conversion in the directory in memory (memory_files.h). An
// interrupt could remove nothing of that directory that outlives the process, so no signal is
// caught: the process ends as it would without a conversion, and a fuzzer's own timer and
// interrupt reports keep working. The guarded names are still recorded, so that the table
// holds what the real backends' handlers would remove. The directory lock is a lock file in
// the directory, as on POSIX, held by this process alone.
#include <string>
#include <thread>
#include <vector>

#include "platform/conversion_guard.h"
#include "platform/memory_files.h"

namespace platform {
namespace {

struct GuardState {
  GuardedFiles* files = nullptr;
  // The name of each lock file asked for, at the place that a DirectoryLock's `directory`
  // gives, and the lock file held under it (null while none is).
  std::vector<std::string> lock_names;
  std::vector<memory_files::NodeRef> lock_files;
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

void guard_created_file(std::string_view name, std::intptr_t directory) {
  GuardedFiles* files = guard_state().files;
  if (files != nullptr)
    add_guarded_name(*files, name, directory);
}

void forget_created_file(std::string_view name, std::intptr_t directory) {
  GuardedFiles* files = guard_state().files;
  if (files != nullptr)
    drop_guarded_name(*files, name, directory);
}

void end_guarded_conversion() {
  guard_state().files = nullptr;
}

void hold_interrupts() {}

void release_interrupts() {}

namespace {

// The place of `name` among the lock files asked for, added when it is new.
std::size_t lock_index(GuardState& state, const std::string& name) {
  for (std::size_t i = 0; i < state.lock_names.size(); ++i) {
    if (state.lock_names[i] == name)
      return i;
  }
  state.lock_names.push_back(name);
  state.lock_files.emplace_back();
  return state.lock_names.size() - 1;
}

LockAttempt attempt_lock(DirectoryLock& lock) {
  GuardState& state = guard_state();
  auto index = static_cast<std::size_t>(lock.directory);
  const std::string& name = state.lock_names[index];
  memory_files::NodeRef& mine = state.lock_files[index];
  memory_files::NodeRef held = memory_files::find(name);
  if (held && held->directory) {
    lock.directory = kNoDirectoryLock;
    return LockAttempt::kUnavailable;
  }
  if (mine && held == mine)
    return LockAttempt::kBusy;
  // A lock file that nobody holds (left by a conversion that ended without letting it go) is
  // taken as it stands, as the POSIX backend takes a lock file whose holder has gone.
  mine = held ? held : memory_files::make_node();
  memory_files::link(name, mine);
  lock.handle = static_cast<std::intptr_t>(mine->identity);
  guard_created_file(name);
  return LockAttempt::kTaken;
}

}  // namespace

// The directory in memory is one map of names: the lock file of another directory is the
// name of its path there.
LockAttempt try_lock_directory(DirectoryLock& lock, std::string_view directory) {
  unlock_directory(lock);
  lock.directory =
      static_cast<std::intptr_t>(lock_index(guard_state(), directory_lock_path(directory)));
  return attempt_lock(lock);
}

LockAttempt wait_for_directory_lock(DirectoryLock& lock, std::chrono::milliseconds longest) {
  if (lock.directory == kNoDirectoryLock)
    return LockAttempt::kUnavailable;
  LockAttempt attempt = attempt_lock(lock);
  // Only this process could let it go, and it is waiting here: the wait ends at its limit.
  if (attempt == LockAttempt::kBusy)
    std::this_thread::sleep_for(longest);
  return attempt;
}

void unlock_directory(DirectoryLock& lock) {
  if (lock.handle != kNoDirectoryLock) {
    GuardState& state = guard_state();
    auto index = static_cast<std::size_t>(lock.directory);
    const std::string& name = state.lock_names[index];
    memory_files::NodeRef& mine = state.lock_files[index];
    if (mine && memory_files::find(name) == mine)
      memory_files::unlink(name);
    mine = nullptr;
    lock.handle = kNoDirectoryLock;
  }
  lock.directory = kNoDirectoryLock;
}

}  // namespace platform

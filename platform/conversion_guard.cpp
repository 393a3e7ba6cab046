// platform: the table of files a guarded conversion has created.
#include "platform/conversion_guard.h"

#include <atomic>
#include <cstring>

namespace platform {

bool add_guarded_name(GuardedFiles& files, std::string_view name) {
  if (name.empty() || name.size() >= kGuardedNameSize || name.find('\0') != std::string_view::npos)
    return false;
  int count = files.count;
  for (int i = 0; i < count; ++i) {
    if (name == files.names[i])
      return true;
  }
  if (count == kGuardedFileCapacity)
    return false;
  std::memcpy(files.names[count], name.data(), name.size());
  files.names[count][name.size()] = '\0';
  // The handler that reads the table may run between any two instructions: the name must be
  // whole in memory before the count lets the handler see it.
  std::atomic_signal_fence(std::memory_order_release);
  files.count = count + 1;
  return true;
}

std::string lock_file_path(const DirectoryLock& lock) {
  return lock.directory + kDirectoryLockName;
}

}  // namespace platform

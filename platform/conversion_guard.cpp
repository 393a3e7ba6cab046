// platform: the table of files a guarded conversion has created.
#include "platform/conversion_guard.h"

#include <atomic>
#include <cstring>

#include "platform/file_names.h"

namespace platform {

namespace {

bool is_entry(const GuardedFile& entry, std::string_view name, std::intptr_t directory) {
  return entry.directory == directory && name == entry.name;
}

}  // namespace

bool add_guarded_name(GuardedFiles& files, std::string_view name, std::intptr_t directory) {
  if (name.empty() || name.size() >= kGuardedNameSize || name.find('\0') != std::string_view::npos)
    return false;
  int count = files.count;
  for (int i = 0; i < count; ++i) {
    if (is_entry(files.files[i], name, directory))
      return true;
  }
  if (count == kGuardedFileCapacity)
    return false;
  GuardedFile& entry = files.files[count];
  entry.directory = directory;
  std::memcpy(entry.name, name.data(), name.size());
  entry.name[name.size()] = '\0';
  // The handler that reads the table may run between any two instructions: the name must be
  // whole in memory before the count lets the handler see it.
  std::atomic_signal_fence(std::memory_order_release);
  files.count = count + 1;
  return true;
}

void drop_guarded_name(GuardedFiles& files, std::string_view name, std::intptr_t directory) {
  if (name.empty())
    return;
  for (int i = 0; i < files.count; ++i) {
    GuardedFile& entry = files.files[i];
    if (is_entry(entry, name, directory)) {
      // One byte: a handler sees the name whole or empty.
      entry.name[0] = '\0';
      std::atomic_signal_fence(std::memory_order_release);
    }
  }
}

std::string directory_lock_path(std::string_view directory) {
  std::string path(directory);
  if (path.empty() || path == ".")
    return kDirectoryLockName;
  // A path that ends with a separator (or a drive) takes the name as it stands.
  if (file_name_start(path) < path.size())
    path += '/';
  return path + kDirectoryLockName;
}

}  // namespace platform

// platform: what guards one conversion while it runs. An interrupt removes the files the
// conversion has created and ends the program as that interrupt would; a lock of the current
// directory keeps a second conversion there from sharing the fixed-name work files.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace platform {

// Room for every work file and the SURF file, with some to spare.
inline constexpr int kGuardedFileCapacity = 16;
// Longest name, with its terminating NUL, that the table holds: a path as long as the
// systems take (PATH_MAX on Linux), since a SURF file may be named by a path.
inline constexpr std::size_t kGuardedNameSize = 4096;

// The names of the files one conversion has created, in the order it created them. The
// dialogue owns the table; an interrupt handler reads it, so entries are only ever added
// while the conversion runs: a name is stored whole before the count takes it in.
struct GuardedFiles {
  char names[kGuardedFileCapacity][kGuardedNameSize] = {};
  volatile std::sig_atomic_t count = 0;
};

// From now until end_guarded_conversion, an interrupt (Ctrl-C, a request to terminate, a
// hang-up) removes every file named in `files`, restores the terminal if the program changed
// it, prints `message` and then ends the program as that interrupt ends a program that does
// not catch it. A second interrupt during that clean-up ends the program at once. `files` is
// emptied here and must outlive the guarded conversion; `message` is printed as it is, to
// `stream`, and must outlive the guarded conversion too.
void begin_guarded_conversion(GuardedFiles& files, const char* message,
                              ConsoleStream stream = ConsoleStream::kOutput);

// Adds `name` to the table unless it is there already; false when it is not recorded: too
// long for the table (or holding a NUL byte), or the table is full.
bool add_guarded_name(GuardedFiles& files, std::string_view name);

// Adds `name` to the guarded conversion's table, unless it is there already. A work file is
// added just before it is created (its creation removes whatever stood under the fixed name
// anyway), so that no moment exists in which it is on disk and unknown to the table; the
// SURF file once it has been opened, so that an interrupt never removes a file the program
// could not write. Nothing happens when no conversion is guarded; a name too long for the
// table, or a table that is full, is not recorded (and so stays after an interrupt).
void guard_created_file(std::string_view name);

// Interrupts act as before begin_guarded_conversion again.
void end_guarded_conversion();

inline constexpr std::intptr_t kNoDirectoryLock = -1;

// An exclusive lock of the current directory. It leaves no file behind, and the system
// releases it when the process ends in any way, a crash included.
struct DirectoryLock {
  std::intptr_t handle = kNoDirectoryLock;
};

enum class LockAttempt {
  kTaken,        // the lock is held now
  kBusy,         // another process holds it; wait_for_directory_lock waits for it
  kUnavailable,  // the directory cannot be locked (nothing is held)
};

// Takes the lock of the current directory if no other process holds it.
LockAttempt try_lock_current_directory(DirectoryLock& lock);

// After kBusy: waits until the other process lets the lock go and takes it. False when the
// lock can no longer be had (nothing is held then).
bool wait_for_directory_lock(DirectoryLock& lock);

// Lets the lock go; nothing happens when none is held.
void unlock_directory(DirectoryLock& lock);

}  // namespace platform

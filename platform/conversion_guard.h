// platform: what guards one conversion while it runs. An interrupt removes the files the
// conversion has created and ends the program as that interrupt would; a lock of the
// directory of its work files keeps a second conversion there from sharing the fixed-name
// work files.
#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform {

// Room for every work file, the lock and the SURF file's temporary name, with some to spare.
inline constexpr int kGuardedFileCapacity = 16;
// Longest name, with its terminating NUL, that the table holds: a path as long as the
// systems take (PATH_MAX on Linux), since a work file may be named by a path.
inline constexpr std::size_t kGuardedNameSize = 4096;
// A guarded name relative to the current directory.
inline constexpr std::intptr_t kRelativeToCurrentDirectory = -1;

// One file an interrupt removes: its name, relative to `directory` (POSIX: a descriptor of
// the directory, which its owner keeps open for as long as the entry stands) or to the
// current directory. An entry whose name is empty stands for no file.
struct GuardedFile {
  std::intptr_t directory = kRelativeToCurrentDirectory;
  char name[kGuardedNameSize] = {};
};

// The names of the files one conversion has created, in the order it created them. The
// conversion owns the table; an interrupt handler reads it, so entries are only ever added
// while the conversion runs: a name is stored whole before the count takes it in, and an
// entry is given up by emptying its name.
struct GuardedFiles {
  GuardedFile files[kGuardedFileCapacity] = {};
  volatile std::sig_atomic_t count = 0;
};

// From now until end_guarded_conversion, an interrupt removes every file named in `files`,
// restores the terminal if the program changed it, prints `message` and then ends the program
// as that interrupt ends a program that does not catch it. On POSIX an interrupt is any
// signal whose default action ends the program and that can be caught (Ctrl-C, Ctrl-\, a
// request to terminate, a hang-up, a user or timer signal, a fault), as long as nobody else
// handles it (the program ignores SIGPIPE and SIGXFSZ from console_start on, so that a write
// to a reader gone or past the file size limit fails as on a full disk). On Windows it is
// Ctrl-C, Ctrl-Break or the closing of the console. A
// second interrupt during that clean-up ends the program at once. `files` is emptied here and
// must outlive the guarded conversion; `message` is printed as it is, to `stream`, and must
// outlive the guarded conversion too.
void begin_guarded_conversion(GuardedFiles& files, const char* message,
                              ConsoleStream stream = ConsoleStream::kOutput);

// Adds `name` (relative to `directory`) to the table unless it is there already; false when
// it is not recorded: too long for the table (or holding a NUL byte), or the table is full.
bool add_guarded_name(GuardedFiles& files, std::string_view name,
                      std::intptr_t directory = kRelativeToCurrentDirectory);

// Empties the entry of `name` relative to `directory`, if the table has one, so that an
// interrupt no longer removes it.
void drop_guarded_name(GuardedFiles& files, std::string_view name, std::intptr_t directory);

// Adds `name` to the guarded conversion's table, unless it is there already. A work file is
// added just before it is created (its creation removes whatever stood under the fixed name
// anyway), so that no moment exists in which it is on disk and unknown to the table; the
// SURF file's temporary name and the lock file as they are made, with interrupts held back,
// so that an interrupt never removes a file the program did not make. Nothing happens when no
// conversion is guarded; a name too long for the table, or a table that is full, is not
// recorded (and so stays after an interrupt). `directory` other than the current one is
// POSIX's alone: a descriptor of a directory, so that the removal depends on no path's
// length and on no directory renamed meanwhile.
void guard_created_file(std::string_view name,
                        std::intptr_t directory = kRelativeToCurrentDirectory);

// The guarded conversion's table no longer holds `name` relative to `directory`: for a file
// that is gone or has become the user's, and before the descriptor of its directory closes.
void forget_created_file(std::string_view name, std::intptr_t directory);

// Ends the guarded conversion: from then on an interrupt removes no file and ends the program
// as it ends any program that does not catch it.
void end_guarded_conversion();

// Holds every interrupt back until release_interrupts, for a step that must be done whole or
// not at all (a name made and entered in the table, the SURF file put in place). An interrupt
// that came meanwhile then acts as the guard says at that moment: with the conversion's guard
// ended, it ends the program without any clean-up. Not nested.
void hold_interrupts();
void release_interrupts();

inline constexpr std::intptr_t kNoDirectoryLock = -1;

// An exclusive lock of one directory, which only a process that may write the directory can
// take. On POSIX it is a record lock of the whole file kDirectoryLockName, made in the
// directory, which only a descriptor open for writing can take: the file may be read and
// written by its owner, and by the group and the others where the directory lets them write,
// so that every user who may write the directory may take over a lock file that a holder
// left behind, and nobody else can open it. The holder removes the file when it lets the
// lock go, where the directory lets it; a file that a crash left behind is told from a live
// one by its lock, which the system lets go when the holder ends in any way. A lock file of
// another user's that this user cannot open (one made by a program that made it private)
// cannot be judged: the attempt says so at once instead of waiting for a lock that may never
// go. Every call on the lock file is relative to a descriptor of the directory taken at the
// first try, so that a directory renamed or replaced meanwhile cannot lead the lock
// elsewhere. On Windows it is a named mutex of the directory's identity, which a process that
// ends in any way lets go.
struct DirectoryLock {
  std::intptr_t handle = kNoDirectoryLock;  // the lock file, or the mutex
  // POSIX: the directory, from the first try until the lock is let go or cannot be had.
  std::intptr_t directory = kNoDirectoryLock;
  // After kForeign: whose lock file it is, "bob (uid 1001)".
  std::string foreign_owner;
};

inline constexpr const char* kDirectoryLockName = "lock.$$$";

enum class LockAttempt {
  kTaken,        // the lock is held now
  kBusy,         // another process holds it; wait_for_directory_lock waits for it
  kUnavailable,  // the directory cannot be locked (nothing is held)
  kForeign,      // POSIX: the lock file is another user's, who alone may open it, so whether
                 // a conversion holds it cannot be told (nothing is held; foreign_owner)
};

// Takes the lock of `directory` (a path; empty for the current directory) if no other
// process holds it. Once taken on POSIX, the lock file's name is in the guarded
// conversion's table, so that an interrupt removes it.
LockAttempt try_lock_directory(DirectoryLock& lock, std::string_view directory);

inline LockAttempt try_lock_current_directory(DirectoryLock& lock) {
  return try_lock_directory(lock, {});
}

// After kBusy: waits until the other process lets the lock go and takes it (kTaken), for at
// most `longest`: kBusy when it is held still, kUnavailable or kForeign when it can no
// longer be had (nothing is held then).
LockAttempt wait_for_directory_lock(DirectoryLock& lock, std::chrono::milliseconds longest);

// Lets the lock go (on POSIX removing its file first); nothing happens when none is held.
void unlock_directory(DirectoryLock& lock);

// The lock file's path in `directory` (empty for the current one), as a message names it:
// kDirectoryLockName itself in the current directory.
std::string directory_lock_path(std::string_view directory);

}  // namespace platform

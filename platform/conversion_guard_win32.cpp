// platform (Windows): the interrupt guard of a conversion, a console control handler, and
// the lock of a directory, a named mutex of the directory's identity.
#include "platform/conversion_guard_win32.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/conversion_guard.h"
#include "platform/text_win32.h"
#include "platform/utf16_names.h"

namespace platform {
namespace {

// The exit code of a program that Ctrl-C or Ctrl-Break ends, as the system's own handler
// gives it.
constexpr UINT kInterruptedExitCode = 0xC000013A;
constexpr DWORD kLockNameSize = 96;

// The control handler runs on a thread the system starts for it and is given nothing but
// the event: what it must undo has to be reachable without arguments, which is why this
// state is process-wide.
struct GuardState {
  GuardedFiles* volatile files = nullptr;
  const char* volatile message = nullptr;
  volatile DWORD message_handle = STD_OUTPUT_HANDLE;  // where the line goes
  HANDLE conversion_thread = nullptr;  // the thread running the conversion, to halt it
  volatile LONG ending = 0;            // 1 once an interrupt has begun to end the program
  SRWLOCK held = SRWLOCK_INIT;         // taken by a step that no interrupt may cut short
};
GuardState g_guard;

bool is_interrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

// Halts the conversion, so that it creates no file after the table has been read. The
// process heap's lock is taken first, so that the halted thread holds no lock that the
// removals below need.
void halt_conversion_thread() {
  HANDLE heap = GetProcessHeap();
  bool locked = HeapLock(heap) != 0;
  SuspendThread(g_guard.conversion_thread);
  if (locked)
    HeapUnlock(heap);
}

// Without taking memory, which the halted thread may have been taking: each name is spelled
// back into buffers on this thread's stack.
void remove_guarded_files(const GuardedFiles& files) {
  for (int i = files.count; i-- > 0;) {
    char16_t units[kGuardedNameSize];
    wchar_t wide[kGuardedNameSize];
    std::size_t n = utf16_from_name(files.files[i].name, units, kGuardedNameSize);
    if (n == kNoUtf16Name || n == 0)
      continue;
    for (std::size_t unit = 0; unit <= n; ++unit)
      wide[unit] = static_cast<wchar_t>(units[unit]);
    DeleteFileW(wide);
  }
}

void print_interrupt_line(const char* text) {
  HANDLE out = GetStdHandle(g_guard.message_handle);
  DWORD left = 0;
  while (text[left] != '\0')
    ++left;
  while (left > 0) {
    DWORD put = 0;
    if (!WriteFile(out, text, left, &put, nullptr) || put == 0)
      return;
    text += put;
    left -= put;
  }
}

}  // namespace

BOOL WINAPI end_on_console_event(DWORD event) {
  if (!is_interrupt(event))
    return FALSE;
  // TerminateProcess, not ExitProcess: the halted thread may hold the C runtime's locks
  // that ExitProcess's clean-up would wait for.
  if (InterlockedExchange(&g_guard.ending, 1) != 0)
    TerminateProcess(GetCurrentProcess(), kInterruptedExitCode);  // a second interrupt
  // A step that must be done whole is let finish; the lock is never given back, since the
  // program ends here.
  AcquireSRWLockExclusive(&g_guard.held);
  GuardedFiles* files = g_guard.files;
  if (files != nullptr) {
    halt_conversion_thread();
    remove_guarded_files(*files);
    if (g_guard.message != nullptr)
      print_interrupt_line(g_guard.message);
  }
  TerminateProcess(GetCurrentProcess(), kInterruptedExitCode);
  return TRUE;
}

namespace {

// The lock's name: the volume serial number and file index of `path`, so that every name of
// one directory gives the same lock.
bool lock_name(std::string_view path, wchar_t (&name)[kLockNameSize]) {
  std::wstring wide;
  if (path.empty())
    wide = L".";
  else if (!win32::utf16_from_name(path, wide) || wide.find(L'\0') != std::wstring::npos)
    return false;
  HANDLE directory =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(directory, &info) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(directory);
  if (!known)
    return false;
  std::swprintf(name, kLockNameSize, L"Local\\mqo2srf-directory-%08lx-%08lx%08lx",
                info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  return true;
}

}  // namespace

void begin_guarded_conversion(GuardedFiles& files, const char* message, ConsoleStream stream) {
  files.count = 0;
  g_guard.message_handle = stream == ConsoleStream::kError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  if (g_guard.conversion_thread == nullptr)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                    &g_guard.conversion_thread, THREAD_SUSPEND_RESUME, FALSE, 0);
  g_guard.message = message;
  g_guard.files = &files;
  SetConsoleCtrlHandler(end_on_console_event, TRUE);
}

void guard_created_file(std::string_view name, std::intptr_t directory) {
  GuardedFiles* files = g_guard.files;
  if (files != nullptr)
    add_guarded_name(*files, name, directory);
}

void forget_created_file(std::string_view name, std::intptr_t directory) {
  GuardedFiles* files = g_guard.files;
  if (files != nullptr)
    drop_guarded_name(*files, name, directory);
}

void end_guarded_conversion() {
  SetConsoleCtrlHandler(end_on_console_event, FALSE);
  g_guard.files = nullptr;
  g_guard.message = nullptr;
}

void hold_interrupts() {
  AcquireSRWLockExclusive(&g_guard.held);
}

void release_interrupts() {
  ReleaseSRWLockExclusive(&g_guard.held);
}

// A mutex that a process ending in any way lets go (the next owner finds it abandoned).
LockAttempt try_lock_directory(DirectoryLock& lock, std::string_view directory) {
  unlock_directory(lock);
  wchar_t name[kLockNameSize];
  if (!lock_name(directory, name))
    return LockAttempt::kUnavailable;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr)
    return LockAttempt::kUnavailable;
  lock.handle = reinterpret_cast<std::intptr_t>(mutex);
  DWORD got = WaitForSingleObject(mutex, 0);
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED)
    return LockAttempt::kTaken;
  if (got == WAIT_TIMEOUT)
    return LockAttempt::kBusy;  // the handle is kept for the wait
  CloseHandle(mutex);
  lock.handle = kNoDirectoryLock;
  return LockAttempt::kUnavailable;
}

LockAttempt wait_for_directory_lock(DirectoryLock& lock, std::chrono::milliseconds longest) {
  if (lock.handle == kNoDirectoryLock)
    return LockAttempt::kUnavailable;
  auto wait = static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(
      longest.count(), static_cast<std::chrono::milliseconds::rep>(INFINITE - 1)));
  DWORD got = WaitForSingleObject(reinterpret_cast<HANDLE>(lock.handle), wait);
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED)
    return LockAttempt::kTaken;
  if (got == WAIT_TIMEOUT)
    return LockAttempt::kBusy;
  CloseHandle(reinterpret_cast<HANDLE>(lock.handle));
  lock.handle = kNoDirectoryLock;
  return LockAttempt::kUnavailable;
}

void unlock_directory(DirectoryLock& lock) {
  if (lock.handle == kNoDirectoryLock)
    return;
  auto mutex = reinterpret_cast<HANDLE>(lock.handle);
  ReleaseMutex(mutex);  // fails harmlessly when the wait never took it
  CloseHandle(mutex);
  lock.handle = kNoDirectoryLock;
}

}  // namespace platform

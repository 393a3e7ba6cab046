// srfview: the system layer over Windows. Names are UTF-8 inside srfview and UTF-16 at
// every call, so that a name works whatever the code page; arguments come from the UTF-16
// command line.
// rand_s, the C runtime's random numbers from the system's generator, is declared only with
// this.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>
// shellapi.h needs the types of windows.h before it.
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <string>
#include <thread>
#include <utility>

#include "srfview/system.h"

namespace srfview::system {

const std::string_view kNameSeparators = "/\\:";

namespace {

constexpr DWORD kBlock = 1 << 20;  // the most bytes one ReadFile or WriteFile call moves
constexpr int kTemporaryNameTries = 100;
constexpr const wchar_t* kEmptyDevice = L"NUL";  // reading gives the end, writing goes nowhere
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kMessageCapacity = 512;
// Virtual-key codes of the keys without a character that end the key wait.
constexpr WORD kFirstCursorKey = 0x21;  // page up, page down, end, home,
constexpr WORD kLastCursorKey = 0x28;   // and the four arrows
constexpr WORD kInsertKey = 0x2D;
constexpr WORD kDeleteKey = 0x2E;
constexpr WORD kFirstFunctionKey = 0x70;  // F1
constexpr WORD kLastFunctionKey = 0x87;   // F24
constexpr DWORD kConsoleProcessRoom = 2;  // enough to tell a console of one's own
// Where rand_s fails: the clock, the process and the byte's place mixed.
constexpr int kProcessShift = 8;

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid())
      CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes it now; false when the system reports a failure.
  bool close_now() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle != INVALID_HANDLE_VALUE && CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

std::wstring utf16(std::string_view utf8) {
  if (utf8.empty())
    return L"";
  int length = static_cast<int>(utf8.size());
  int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), needed);
  return out;
}

// UTF-16 as UTF-8; false when it is no valid Unicode text (a lone surrogate).
bool utf8(std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty())
    return true;
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0,
                                   nullptr, nullptr);
  if (needed <= 0)
    return false;
  out.resize(static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), needed,
                      nullptr, nullptr);
  return true;
}

// The reason for a system error: the wording of POSIX for the usual ones, so that a message
// reads the same on both systems, else the system's own text.
std::string reason_for(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    default:
      break;
  }
  wchar_t text[kMessageCapacity];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, kMessageCapacity, nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L'.'))
    --n;
  std::string out;
  if (n == 0 || !utf8({text, n}, out))
    return "system error " + std::to_string(code);
  return out;
}

std::string last_reason() {
  return reason_for(GetLastError());
}

void write_stream(DWORD which, std::string_view text) {
  HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
    return;
  DWORD mode = 0;
  if (GetConsoleMode(stream, &mode)) {
    std::wstring wide = utf16(text);
    DWORD written = 0;
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0)
      return;
    text.remove_prefix(written);
  }
}

// Opens a name only to look at it: a link itself, not its target.
HANDLE open_to_inspect(const std::wstring& name) {
  return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Opens a fresh file in the target's directory, under a name that exists nowhere yet.
HANDLE create_temporary(const std::string& path, std::wstring& name) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    name = utf16(temporary_name(path));
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
      return handle;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE file, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kBlock));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, wanted, &written, nullptr))
      return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

// The whole file on the disk before it takes the target's name.
bool write_durably(Handle& file, const std::vector<std::uint8_t>& bytes) {
  return write_all(file.get(), bytes) && FlushFileBuffers(file.get()) && file.close_now();
}

}  // namespace

void claim_standard_streams() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : streams) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
      continue;
    bool input = which == STD_INPUT_HANDLE;
    HANDLE device = CreateFileW(kEmptyDevice, input ? GENERIC_READ : GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device != INVALID_HANDLE_VALUE)
      SetStdHandle(which, device);
  }
}

bool program_arguments(int, char**, std::vector<std::string>& arguments, std::string& error) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {
    error = last_reason();
    return false;
  }
  arguments.clear();
  bool ok = true;
  for (int i = 1; i < count && ok; ++i) {
    std::string word;
    ok = utf8(words[i], word);
    arguments.push_back(std::move(word));
  }
  LocalFree(words);
  if (!ok)
    error = "an argument is no valid Unicode text";
  return ok;
}

void write_output(std::string_view text) {
  write_stream(STD_OUTPUT_HANDLE, text);
}

void write_error(std::string_view text) {
  write_stream(STD_ERROR_HANDLE, text);
}

bool read_file(const std::string& path, const std::function<std::span<char>()>& space,
               const std::function<bool(std::size_t)>& took, std::string& error) {
  std::wstring name = utf16(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = not_a_regular_file(Existing::kDirectory);
    return false;
  }
  Handle file(CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    error = last_reason();
    return false;
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    error = not_a_regular_file(Existing::kOther);
    return false;
  }
  for (;;) {
    std::span<char> room = space();
    DWORD got = 0;
    DWORD most = static_cast<DWORD>(std::min<std::size_t>(room.size(), kBlock));
    if (!ReadFile(file.get(), room.data(), most, &got, nullptr)) {
      error = last_reason();
      return false;
    }
    if (got == 0 || !took(got))
      return true;
  }
}

Existing what_is_at(const std::string& path) {
  std::wstring name = utf16(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      return Existing::kLink;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      return Existing::kDirectory;
  }
  // Devices (NUL, CON, COM1, also with an extension) have no attributes of a file on a disk.
  Handle file(open_to_inspect(name));
  if (!file.valid())
    return attributes == INVALID_FILE_ATTRIBUTES ? Existing::kNothing : Existing::kOther;
  return GetFileType(file.get()) == FILE_TYPE_DISK ? Existing::kRegularFile : Existing::kOther;
}

bool same_file(const std::string& a, const std::string& b) {
  Handle first(open_to_inspect(utf16(a)));
  Handle second(open_to_inspect(utf16(b)));
  BY_HANDLE_FILE_INFORMATION fa, fb;
  return first.valid() && second.valid() && GetFileInformationByHandle(first.get(), &fa) &&
         GetFileInformationByHandle(second.get(), &fb) &&
         fa.dwVolumeSerialNumber == fb.dwVolumeSerialNumber &&
         fa.nFileIndexHigh == fb.nFileIndexHigh && fa.nFileIndexLow == fb.nFileIndexLow;
}

bool replace_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                  std::string& error) {
  std::wstring temporary;
  Handle file(create_temporary(path, temporary));
  if (!file.valid()) {
    error = last_reason();
    return false;
  }
  auto give_up = [&](std::string reason) {
    file.close_now();  // an open file's name cannot be removed
    DeleteFileW(temporary.c_str());
    error = std::move(reason);
    return false;
  };
  if (!write_durably(file, bytes))
    return give_up(last_reason());
  // Checked again at the last moment: the name may have changed while the picture was drawn.
  Existing existing = what_is_at(path);
  if (existing != Existing::kNothing && existing != Existing::kRegularFile)
    return give_up(not_a_regular_file(existing));
  if (!MoveFileExW(temporary.c_str(), utf16(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return give_up(last_reason());
  return true;
}

void random_bytes(std::uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0)
      value =
          static_cast<unsigned int>(GetTickCount64() ^ GetCurrentProcessId() << kProcessShift ^ i);
    out[i] = static_cast<std::uint8_t>(value);
  }
}

std::size_t processors_available() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::uint32_t console_process_count() {
  DWORD processes[kConsoleProcessRoom];
  return GetConsoleProcessList(processes, kConsoleProcessRoom);
}

namespace {

// Whether a console input event ends the key wait: the press of a key that gives a
// character, or of a function or cursor key.
bool ends_key_wait(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
    return false;
  if (record.Event.KeyEvent.uChar.UnicodeChar != 0)
    return true;
  WORD key = record.Event.KeyEvent.wVirtualKeyCode;
  return (key >= kFirstCursorKey && key <= kLastCursorKey) || key == kInsertKey ||
         key == kDeleteKey || (key >= kFirstFunctionKey && key <= kLastFunctionKey);
}

}  // namespace

// One event at a time, so that nothing typed after the deciding key is taken from the
// console; the console's mode is left as it is.
void wait_for_key() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode))
    return;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &record, 1, &got))
      return;
    if (got == 1 && ends_key_wait(record))
      return;
  }
}

}  // namespace srfview::system

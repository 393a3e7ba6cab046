// Runs of the project's executables on Windows: the executable beside the test program,
// started with CreateProcessW, its standard input, output (and error) pipes served by
// threads while the test waits for the end or the time limit.
#include <windows.h>
// psapi.h needs the types of windows.h before it.
#include <psapi.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "tests/support/test_support.h"

namespace test_support {
namespace {

constexpr DWORD kReadChunk = 65536;
constexpr DWORD kMilliseconds = 1000;
constexpr const wchar_t* kProgramFile = L"mqo2srf.exe";
// Exit codes from -128 to -1 (a key's code) are the low byte's as POSIX reports them.
constexpr DWORD kFirstNegativeKeyCode = 0xFFFFFF80;
constexpr DWORD kLowByte = 0xFF;
// An end by an exception (an access violation, Ctrl-C) in place of a signal.
constexpr int kAbnormalEnd = 1;
constexpr int kStartAttempts = 3;

std::wstring wide(const std::string& bytes, UINT code_page = CP_UTF8) {
  if (bytes.empty())
    return L"";
  int length = static_cast<int>(bytes.size());
  int needed = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, out.data(), needed);
  return out;
}

// A word of the command line, quoted where it must be so that the program's C runtime reads
// it back whole; a word without blanks or quotes stays as it is, as Command Prompt's switches
// (/c) must.
std::wstring quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos)
    return word;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// mqo2srf lies beside the test program, in the same build directory.
std::wstring program_path(const Launch& how) {
  if (!how.program.empty())
    return wide(how.program);
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  std::wstring path(buffer, n);
  std::size_t slash = path.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? L"" : path.substr(0, slash + 1)) + kProgramFile;
}

// The current environment with the launch's changes, as CreateProcessW takes it.
std::wstring environment_block(const Environment& changes) {
  std::vector<std::wstring> entries;
  wchar_t* current = GetEnvironmentStringsW();
  for (const wchar_t* p = current; p != nullptr && *p != L'\0'; p += wcslen(p) + 1)
    entries.emplace_back(p);
  FreeEnvironmentStringsW(current);
  for (const auto& [name, value] : changes) {
    std::wstring prefix = wide(name) + L"=";
    std::erase_if(entries, [&](const std::wstring& e) { return e.starts_with(prefix); });
    if (!value.empty())
      entries.push_back(prefix + wide(value));
  }
  std::wstring block;
  for (const std::wstring& e : entries)
    block += e + L'\0';
  block += L'\0';
  return block;
}

long peak_memory_kb(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters))
    return -1;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

void close_handle(HANDLE& handle) {
  if (handle != nullptr)
    CloseHandle(handle);
  handle = nullptr;
}

// What the two pipe threads share with the test's thread.
struct Exchange {
  std::mutex lock;
  std::condition_variable changed;
  std::string output;
  std::string errors;
  bool input_written = false;
  bool program_ended = false;
  long peak_rss_kb = -1;
};

void serve_output(HANDLE out, Exchange& x, const Launch& how, HANDLE process) {
  char buffer[kReadChunk];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(out, buffer, kReadChunk, &got, nullptr) || got == 0)
      return;
    std::lock_guard<std::mutex> hold(x.lock);
    x.output.append(buffer, got);
    if (!how.sample_memory_at.empty() && x.peak_rss_kb < 0 && x.input_written &&
        x.output.find(how.sample_memory_at) != std::string::npos)
      x.peak_rss_kb = peak_memory_kb(process);
    x.changed.notify_all();
  }
}

void serve_errors(HANDLE err, Exchange& x) {
  char buffer[kReadChunk];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(err, buffer, kReadChunk, &got, nullptr) || got == 0)
      return;
    std::lock_guard<std::mutex> hold(x.lock);
    x.errors.append(buffer, got);
  }
}

// Writes the input; with a memory sample asked for, the pipe stays open until it is taken.
void serve_input(HANDLE in, Exchange& x, const Launch& how, HANDLE process) {
  std::size_t written = 0;
  while (written < how.input.size()) {
    DWORD put = 0;
    DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(how.input.size() - written, kReadChunk));
    if (!WriteFile(in, how.input.data() + written, wanted, &put, nullptr) || put == 0)
      break;
    written += put;
  }
  std::unique_lock<std::mutex> hold(x.lock);
  x.input_written = true;
  if (!how.sample_memory_at.empty()) {
    if (x.output.find(how.sample_memory_at) != std::string::npos)
      x.peak_rss_kb = peak_memory_kb(process);
    x.changed.wait(hold, [&] { return x.peak_rss_kb >= 0 || x.program_ended; });
  }
  hold.unlock();
  CloseHandle(in);
}

// Wine now and then fails a start with an internal error while other processes start; the
// program has not run then, so the start is tried again.
bool start_process(const std::wstring& program, std::wstring& command_line,
                   std::wstring& environment, const std::wstring& directory, STARTUPINFOW& startup,
                   PROCESS_INFORMATION& process) {
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(),
                       directory.empty() ? nullptr : directory.c_str(), &startup, &process))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR)
      return false;
  }
  return false;
}

void record_end(Outcome& result, DWORD code) {
  result.exit_code = code;
  if (code <= kLowByte || code >= kFirstNegativeKeyCode)
    result.status = static_cast<int>(code & kLowByte);
  else
    result.signal = kAbnormalEnd;
}

}  // namespace

Outcome launch(const Launch& how) {
  Outcome result;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0))
    return result;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
    close_handle(in_read);
    close_handle(in_write);
    return result;
  }
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE err_read = nullptr, err_write = nullptr;
  if (how.capture_errors && CreatePipe(&err_read, &err_write, &inherit, 0))
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  if (how.input_kind == Input::kClosed)
    close_handle(in_read);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write != nullptr ? err_write : GetStdHandle(STD_ERROR_HANDLE);
  for (int stream : how.closed_streams) {
    HANDLE* slot = stream == 0   ? &startup.hStdInput
                   : stream == 1 ? &startup.hStdOutput
                                 : &startup.hStdError;
    *slot = nullptr;
  }
  std::wstring program = program_path(how);
  std::wstring command_line = quoted(program);
  for (const std::string& argument : how.arguments)
    command_line += L" " + quoted(wide(argument));
  std::wstring directory = wide(how.dir);
  std::wstring environment = environment_block(how.environment);
  PROCESS_INFORMATION process{};
  bool started = start_process(program, command_line, environment, directory, startup, process);
  close_handle(in_read);
  close_handle(out_write);
  close_handle(err_write);
  if (!started) {
    std::fprintf(stderr, "CreateProcessW failed: error %lu\n", GetLastError());
    close_handle(in_write);
    close_handle(out_read);
    close_handle(err_read);
    return result;
  }
  CloseHandle(process.hThread);

  Exchange x;
  std::thread output_thread(serve_output, out_read, std::ref(x), std::cref(how), process.hProcess);
  std::thread error_thread;
  if (err_read != nullptr)
    error_thread = std::thread(serve_errors, err_read, std::ref(x));
  std::thread input_thread;
  if (how.input_kind == Input::kPipe && !how.input.empty())
    input_thread =
        std::thread(serve_input, in_write, std::ref(x), std::cref(how), process.hProcess);
  else
    close_handle(in_write);

  DWORD limit = static_cast<DWORD>(how.timeout_seconds) * kMilliseconds;
  if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
    result.timed_out = true;
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  {
    std::lock_guard<std::mutex> hold(x.lock);
    x.program_ended = true;
    x.changed.notify_all();
  }
  if (input_thread.joinable())
    input_thread.join();
  output_thread.join();
  if (error_thread.joinable())
    error_thread.join();
  close_handle(out_read);
  close_handle(err_read);

  DWORD code = 0;
  if (!result.timed_out && GetExitCodeProcess(process.hProcess, &code))
    record_end(result, code);
  CloseHandle(process.hProcess);
  result.output = x.output;
  result.errors = x.errors;
  result.peak_rss_kb = x.peak_rss_kb;
  return result;
}

std::string unprivileged_unavailable() {
  return "runs as another user exist only on POSIX";
}

std::string emptied_directories_unavailable() {
  return "mount namespaces exist only on POSIX";
}

std::string other_users_unavailable() {
  return "runs as other users exist only on POSIX";
}

// A directory made by the tests is open to the user running them already.
void open_to_everyone(const std::string&) {}

}  // namespace test_support

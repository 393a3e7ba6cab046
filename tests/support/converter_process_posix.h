// Test support (POSIX): the real executable started in a directory of its own with its
// standard input kept open, so that a test can act while it converts (send it a signal,
// change its files, start another one) and then let it finish.
//
// A test acts at a moment of the run that the program's own system calls mark: a work file
// created or removed, a file grown to a size, a text printed, a number of system calls
// made. The program runs traced (ptrace, Linux) and is held, stopped, right after the system
// call that marks the moment, for as long as the test wants; let_go() lets it go on, with a
// signal that then comes at exactly that point when the test gives one. Nothing is polled
// or timed, so a moment is never missed, however loaded the machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace converter_process {

// How long a program that should end is given before it is killed and the test fails.
inline constexpr std::chrono::seconds kPatience{120};

// One run of the executable whose input stays open: it is not waited for until the test
// says so. Its output goes to unnamed files outside the directory it converts in.
struct Converter {
  pid_t pid = -1;
  int input = -1;
  std::FILE* output = nullptr;  // standard output
  std::FILE* errors = nullptr;  // standard error
  bool traced = false;          // held at its moments until let go
  long calls = 0;               // system calls made under trace
  int ended_status = -1;        // the wait status, when it ended while traced
};

struct Start {
  std::string dir = ".";
  std::string answers{};                 // written to its standard input, which stays open
  std::vector<std::string> arguments{};  // after the program's name
  bool traced = false;                   // for hold_at()
  int output_fd = -1;                    // its standard output when not -1 (`output` stays empty)
};

namespace detail {

inline constexpr int kSystemCallStop = SIGTRAP | 0x80;
inline constexpr std::size_t kLongestName = 4096;

inline void start_child(const Start& how, int input, std::FILE* output, std::FILE* errors) {
  dup2(input, STDIN_FILENO);
  dup2(how.output_fd >= 0 ? how.output_fd : fileno(output), STDOUT_FILENO);
  dup2(fileno(errors), STDERR_FILENO);
  // Started from a test runner, the interrupts must reach the program as from a shell.
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    signal(sig, SIG_DFL);
  // The signals that dump core must leave no core file in the directory.
  struct rlimit no_core {};
  setrlimit(RLIMIT_CORE, &no_core);
  if (chdir(how.dir.c_str()) != 0)
    _exit(127);
  std::vector<char*> argv = {const_cast<char*>("mqo2srf")};
  for (const std::string& argument : how.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (how.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    _exit(126);
  execv(MQO2SRF_EXE, argv.data());
  _exit(127);
}

// The tracee stops at its exec; from then on its system calls stop it too, and it dies
// with the test.
inline bool begin_tracing(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP)
    return false;
  return ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC) == 0;
}

// A text of the tracee's memory, up to its first NUL.
inline std::string tracee_string(pid_t pid, std::uint64_t address) {
  std::string text;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  while (text.size() < kLongestName) {
    // Within one page at a time, so that a read never reaches an unmapped page.
    std::size_t to_page_end = page - static_cast<std::size_t>(address % page);
    char piece[256];
    std::size_t want = std::min(sizeof piece, to_page_end);
    iovec local{piece, want};
    iovec remote{reinterpret_cast<void*>(address), want};
    ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (got <= 0)
      break;
    std::string_view view(piece, static_cast<std::size_t>(got));
    std::size_t end = view.find('\0');
    text.append(view.substr(0, end));
    if (end != std::string_view::npos)
      break;
    address += static_cast<std::uint64_t>(got);
  }
  return text;
}

inline std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kSurfStart = "SURF\r\n";

// The size of the tracee's open file `fd` when it is the file `name`, or, for "", the SURF
// file before it has a name (a file without a name that begins as a SURF file); -1 else.
inline long size_of_written(pid_t pid, std::int64_t fd, const std::string& name) {
  std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  struct stat st;
  if (stat(link.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return -1;
  if (!name.empty()) {
    char target[kLongestName];
    ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || st.st_nlink == 0 ||
        base_name(std::string(target, static_cast<std::size_t>(n))) != name)
      return -1;
    return static_cast<long>(st.st_size);
  }
  if (st.st_nlink != 0)
    return -1;
  int file = open(link.c_str(), O_RDONLY | O_CLOEXEC);
  char start[kSurfStart.size()] = {};
  bool surf = file >= 0 &&
              pread(file, start, sizeof start, 0) == static_cast<ssize_t>(sizeof start) &&
              std::string_view(start, sizeof start) == kSurfStart;
  if (file >= 0)
    close(file);
  return surf ? static_cast<long>(st.st_size) : -1;
}

inline bool is_open_call(std::uint64_t nr) {
#ifdef SYS_open
  if (nr == SYS_open || nr == SYS_creat)
    return true;
#endif
  return nr == SYS_openat;
}

inline bool is_unlink_call(std::uint64_t nr) {
#ifdef SYS_unlink
  if (nr == SYS_unlink)
    return true;
#endif
  return nr == SYS_unlinkat;
}

inline bool is_write_call(std::uint64_t nr) {
  return nr == SYS_write || nr == SYS_writev || nr == SYS_pwrite64;
}

// Whether an open call may create its file.
inline bool creates(const __ptrace_syscall_info& entry) {
  std::uint64_t nr = entry.entry.nr;
#ifdef SYS_open
  if (nr == SYS_creat)
    return true;
  if (nr == SYS_open)
    return (entry.entry.args[1] & O_CREAT) != 0;
#endif
  return nr == SYS_openat && (entry.entry.args[2] & O_CREAT) != 0;
}

// The path argument of an open or unlink call.
inline std::uint64_t path_argument(const __ptrace_syscall_info& entry) {
  std::uint64_t nr = entry.entry.nr;
  bool at = nr == SYS_openat || nr == SYS_unlinkat;
  return entry.entry.args[at ? 1 : 0];
}

inline std::string whole_file(std::FILE* file) {
  return file == nullptr ? ""
                         : test_support::read_file("/proc/self/fd/" + std::to_string(fileno(file)));
}

}  // namespace detail

inline Converter start(const Start& how) {
  Converter c;
  int in_pipe[2];
  c.output = std::tmpfile();
  c.errors = std::tmpfile();
  if (c.output == nullptr || c.errors == nullptr || pipe2(in_pipe, O_CLOEXEC) != 0)
    return c;
  std::fflush(nullptr);
  c.pid = fork();
  if (c.pid == 0)
    detail::start_child(how, in_pipe[0], c.output, c.errors);
  close(in_pipe[0]);
  c.input = in_pipe[1];
  signal(SIGPIPE, SIG_IGN);
  if (c.pid < 0)
    return c;
  if (how.traced) {
    c.traced = detail::begin_tracing(c.pid);
    if (!c.traced) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, nullptr, __WALL);
      c.pid = -1;
      return c;
    }
  }
  if (write(c.input, how.answers.data(), how.answers.size()) !=
      static_cast<ssize_t>(how.answers.size())) {
    close(c.input);
    c.input = -1;
  }
  return c;
}

inline Converter start_converter(const std::string& dir, const std::string& answers,
                                 bool traced = false) {
  return start({.dir = dir, .answers = answers, .traced = traced});
}

// What marks a moment: the system call after which the program is held.
enum class Mark {
  kCreates,  // an open that created `file` (its `count`-th, from 1)
  kRemoves,  // a removal of `file` (its `count`-th)
  kGrows,    // a write after which `file` holds `count` bytes or more ("": the SURF file
             // while it has no name)
  kPrints,   // a write after which the output (`on_errors`: standard error) holds `text`
  kCalls,    // the `count`-th system call of the run
  kWriting,  // the start of a write to the descriptor `count`, before it writes anything
};

struct Moment {
  Mark mark = Mark::kCalls;
  std::string file{};
  long count = 1;
  std::string text{};
  bool on_errors = false;
};

inline Moment created(const std::string& file, long count = 1) {
  return {.mark = Mark::kCreates, .file = file, .count = count};
}
inline Moment removed(const std::string& file) {
  return {.mark = Mark::kRemoves, .file = file};
}
inline Moment grown(const std::string& file, long bytes) {
  return {.mark = Mark::kGrows, .file = file, .count = bytes};
}
inline Moment printed(const std::string& text, bool on_errors = false) {
  return {.mark = Mark::kPrints, .text = text, .on_errors = on_errors};
}
inline Moment after_calls(long calls) {
  return {.mark = Mark::kCalls, .count = calls};
}
inline Moment writing_to(int fd) {
  return {.mark = Mark::kWriting, .count = fd};
}

// Runs the traced program until the moment and holds it there. False when the program
// ended first, or came to read input that the test has not given (it is held there then);
// `calls` says how many system calls it made.
inline bool hold_at(Converter& c, const Moment& m) {
  if (!c.traced)
    return false;
  long seen = 0;  // creations or removals of the file so far
  __ptrace_syscall_info entry{};
  std::string entry_path;
  int signal_to_pass = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, c.pid, nullptr, signal_to_pass) != 0)
      return false;
    signal_to_pass = 0;
    int status = 0;
    if (waitpid(c.pid, &status, __WALL) != c.pid)
      return false;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      c.traced = false;
      c.ended_status = status;
      return false;
    }
    if (!WIFSTOPPED(status))
      continue;
    if (WSTOPSIG(status) != detail::kSystemCallStop) {
      // A signal for the program, which it gets as it would untraced; the stop at an exec
      // is none.
      if (status >> 16 == 0)
        signal_to_pass = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, c.pid, sizeof info, &info) <= 0)
      return false;
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      entry = info;
      entry_path.clear();
      std::uint64_t nr = info.entry.nr;
      if (detail::is_open_call(nr) || detail::is_unlink_call(nr))
        entry_path = detail::base_name(detail::tracee_string(c.pid, detail::path_argument(info)));
      if (m.mark == Mark::kWriting && detail::is_write_call(nr) &&
          info.entry.args[0] == static_cast<std::uint64_t>(m.count))
        return true;
      int waiting = 0;
      if (nr == SYS_read && info.entry.args[0] == STDIN_FILENO &&
          (c.input < 0 || (ioctl(c.input, FIONREAD, &waiting) == 0 && waiting == 0)))
        return false;  // held where it reads what the test has not given
      continue;
    }
    if (info.op != PTRACE_SYSCALL_INFO_EXIT)
      continue;
    ++c.calls;
    bool succeeded = info.exit.is_error == 0;
    std::uint64_t nr = entry.entry.nr;
    switch (m.mark) {
      case Mark::kCreates:
        if (succeeded && detail::is_open_call(nr) && entry_path == m.file &&
            detail::creates(entry) && ++seen == m.count)
          return true;
        break;
      case Mark::kRemoves:
        if (succeeded && detail::is_unlink_call(nr) && entry_path == m.file && ++seen == m.count)
          return true;
        break;
      case Mark::kGrows:
        if (succeeded && detail::is_write_call(nr) &&
            detail::size_of_written(c.pid, static_cast<std::int64_t>(entry.entry.args[0]),
                                    m.file) >= m.count)
          return true;
        break;
      case Mark::kPrints: {
        std::uint64_t fd = entry.entry.args[0];
        if (succeeded && detail::is_write_call(nr) &&
            fd == (m.on_errors ? STDERR_FILENO : STDOUT_FILENO) &&
            detail::whole_file(m.on_errors ? c.errors : c.output).find(m.text) != std::string::npos)
          return true;
        break;
      }
      case Mark::kCalls:
        if (c.calls >= m.count)
          return true;
        break;
      case Mark::kWriting:
        break;
    }
  }
}

// Lets a held program go on untraced; a signal given comes at the point where it was held.
inline void let_go(Converter& c, int signal = 0) {
  if (c.traced) {
    if (signal != 0)
      kill(c.pid, signal);  // pending while it is stopped: it comes as soon as it runs
    ptrace(PTRACE_DETACH, c.pid, nullptr, 0);
    c.traced = false;
  } else if (signal != 0 && c.ended_status == -1) {
    kill(c.pid, signal);
  }
}

// Waits for a child to end, for at most kPatience (then it is killed): its wait status.
inline int wait_for_end(pid_t pid) {
  int status = -1;
  int ending = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool ended = false;
  while (ending >= 0 && !ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd p{ending, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    ended = ready > 0 || (ready < 0 && errno != EINTR);
  }
  if (ending >= 0)
    close(ending);
  if (!ended)
    kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return status;
}

struct Finished {
  int status = -1;  // the wait status
  std::string output;
  std::string errors;
};

// Lets it go when held, closes its input and waits for it to end.
inline Finished finish(Converter& c) {
  Finished f;
  let_go(c);
  if (c.input >= 0)
    close(c.input);
  c.input = -1;
  f.status = c.ended_status != -1 ? c.ended_status : wait_for_end(c.pid);
  f.output = detail::whole_file(c.output);
  f.errors = detail::whole_file(c.errors);
  for (std::FILE** file : {&c.output, &c.errors}) {
    if (*file != nullptr)
      std::fclose(*file);
    *file = nullptr;
  }
  return f;
}

// What the converter has printed so far, while it runs.
inline std::string shown_so_far(const Converter& c) {
  return detail::whole_file(c.output);
}

}  // namespace converter_process

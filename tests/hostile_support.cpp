// Test support for the hostile-environment tests: runs with standard input closed, or as an
// unprivileged user.
#include "tests/hostile_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>

namespace hostile {
namespace {

constexpr int kExitCannotStart = 127;
constexpr int kExitCannotDropPrivileges = 126;
constexpr int kPollStepMs = 1000;
constexpr std::size_t kReadChunk = 65536;

// In the child, before exec: as root, become user and group nobody with no other groups.
bool drop_privileges() {
  if (::geteuid() != 0)
    return true;  // an ordinary user already meets file permissions
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyId) == 0 && ::setuid(kNobodyId) == 0;
}

// The executable is opened before privileges are dropped, so that a build directory
// closed to user nobody does not keep the unprivileged run from starting.
[[noreturn]] void run_child(const Launch& how, int in_fd, int out_fd) {
  if (how.input_kind == Input::kClosed)
    ::close(STDIN_FILENO);
  else
    ::dup2(in_fd, STDIN_FILENO);
  ::dup2(out_fd, STDOUT_FILENO);
  if (how.file_size_limit > 0) {
    rlimit limit{static_cast<rlim_t>(how.file_size_limit),
                 static_cast<rlim_t>(how.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the program
  }
  int program = ::open(MQO2SRF_EXE, O_RDONLY | O_CLOEXEC);
  if (program < 0)
    ::_exit(kExitCannotStart);
  if (how.unprivileged && !drop_privileges())
    ::_exit(kExitCannotDropPrivileges);
  if (::chdir(how.dir.c_str()) != 0)
    ::_exit(kExitCannotStart);
  test_support::apply_environment(how.environment);
  char name[] = "mqo2srf";
  char* argv[] = {name, nullptr};
  ::fexecve(program, argv, environ);
  ::_exit(kExitCannotStart);
}

// The peak resident memory of the process's current program image (VmHWM starts afresh
// at exec), in kB; -1 when it cannot be read.
long peak_memory_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kb = -1;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

void close_fd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

}  // namespace

Outcome launch(const Launch& how) {
  Outcome result;
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0)
    return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    run_child(how, in_pipe[0], out_pipe[1]);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);
  int in_fd = in_pipe[1];
  int out_fd = out_pipe[0];
  std::size_t written = 0;
  bool input_done = false;  // all input written; the pipe may still be held open
  if (how.input_kind == Input::kClosed || how.input.empty())
    close_fd(in_fd);
  else
    ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(how.timeout_seconds);
  while (out_fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {input_done ? -1 : in_fd, POLLOUT, 0}};
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, kPollStepMs))) < 0 &&
        errno != EINTR)
      break;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[kReadChunk];
      ssize_t n = ::read(out_fd, buf, sizeof buf);
      if (n <= 0)
        close_fd(out_fd);
      else
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    if (in_fd >= 0 && !input_done && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(in_fd, how.input.data() + written, how.input.size() - written);
      if (n > 0)
        written += static_cast<std::size_t>(n);
      input_done = (n < 0 && errno != EAGAIN) || written == how.input.size();
      if (input_done && how.sample_memory_at.empty())
        close_fd(in_fd);
    }
    if (in_fd >= 0 && input_done && result.output.find(how.sample_memory_at) != std::string::npos) {
      result.peak_rss_kb = peak_memory_kb(pid);
      close_fd(in_fd);
    }
  }
  close_fd(in_fd);
  close_fd(out_fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!result.timed_out && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  return result;
}

std::string unprivileged_unavailable() {
  pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(drop_privileges() ? 0 : kExitCannotDropPrivileges);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return "cannot start a process to try user nobody";
  if (WEXITSTATUS(status) != 0)
    return "cannot switch to user nobody (uid 65534)";
  return "";
}

void open_to_everyone(const std::string& dir) {
  ::chmod(dir.c_str(), 0777);
}

}  // namespace hostile

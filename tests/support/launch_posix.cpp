// Runs of the project's executables on POSIX: fork, exec from an open file, and one poll loop
// that feeds standard input and collects standard output (and error) until the program ends
// or time is up.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace test_support {
namespace {

constexpr uid_t kNobodyId = 65534;
constexpr int kExitCannotStart = 127;
constexpr int kExitCannotDropPrivileges = 126;
constexpr std::size_t kReadChunk = 65536;

// In the child, before exec: as root, become user and group nobody with no other groups.
bool drop_privileges() {
  if (::geteuid() != 0)
    return true;  // an ordinary user already meets file permissions
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyId) == 0 && ::setuid(kNobodyId) == 0;
}

// The executable, opened with root's rights where the real user is root: a run as another
// user (a test that changed its effective user, or an unprivileged launch) may not reach
// the build directory as that user.
int open_program(const char* path) {
  uid_t effective = ::geteuid();
  if (effective == 0 || ::getuid() != 0)
    return ::open(path, O_RDONLY | O_CLOEXEC);
  if (::seteuid(0) != 0)
    return -1;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (::seteuid(effective) != 0)
    ::_exit(kExitCannotDropPrivileges);
  return fd;
}

void close_fd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

// Inherited descriptors below this are kept from a program whose open files are limited.
constexpr int kDescriptorsLookedAt = 1024;

// The three ends of the pipes a child takes as standard input, output and error.
struct ChildEnds {
  int in_fd;
  int out_fd;
  int err_fd;  // -1: standard error stays the tests' own
};

[[noreturn]] void run_child(const Launch& how, const ChildEnds& ends) {
  if (how.input_kind == Input::kClosed)
    ::close(STDIN_FILENO);
  else
    ::dup2(ends.in_fd, STDIN_FILENO);
  ::dup2(ends.out_fd, STDOUT_FILENO);
  if (ends.err_fd >= 0)
    ::dup2(ends.err_fd, STDERR_FILENO);
  for (int fd : {ends.in_fd, ends.out_fd, ends.err_fd}) {
    if (fd > STDERR_FILENO)
      ::close(fd);
  }
  if (how.file_size_limit > 0) {
    rlim_t bytes = static_cast<rlim_t>(how.file_size_limit);
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // As a shell starts a program: a write past the limit would end it, unless it ignores
    // the signal itself.
    ::signal(SIGXFSZ, SIG_DFL);
  }
  if (how.address_space_limit > 0) {
    rlim_t bytes = static_cast<rlim_t>(how.address_space_limit);
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  std::string path = how.program.empty() ? std::string(MQO2SRF_EXE) : how.program;
  int program = open_program(path.c_str());
  if (program < 0)
    ::_exit(kExitCannotStart);
  if (how.open_file_limit > 0) {
    // Descriptors the test process inherited (a build tool's, for one) would take places
    // below the limit: only the standard streams go on into the program.
    for (int fd = STDERR_FILENO + 1; fd < kDescriptorsLookedAt; ++fd) {
      if (fd != program)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    rlim_t files = static_cast<rlim_t>(how.open_file_limit);
    rlimit limit{files, files};
    ::setrlimit(RLIMIT_NOFILE, &limit);  // the program's own descriptor goes at the exec
  }
  if (how.unprivileged && !drop_privileges())
    ::_exit(kExitCannotDropPrivileges);
  if (how.as_user && !become_user(*how.as_user))
    ::_exit(kExitCannotDropPrivileges);
  if (::chdir(how.dir.c_str()) != 0)
    ::_exit(kExitCannotStart);
  apply_environment(how.environment);
  std::vector<std::string> words = {std::filesystem::path(path).filename().string()};
  words.insert(words.end(), how.arguments.begin(), how.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  if (!how.emptied_directories.empty() && !empty_directories(how.emptied_directories))
    ::_exit(kExitCannotStart);
  for (int stream : how.closed_streams)
    ::close(stream);
  ::fexecve(program, argv.data(), environ);
  ::_exit(kExitCannotStart);
}

// A peak of the process's current program image (both start afresh at exec), in kB: "VmHWM:"
// its resident memory, "VmPeak:" its address space; -1 when it cannot be read.
long peak_memory_kb(pid_t pid, const char* which) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == which) {
      long kb = -1;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

// The parent's side of the pipes while the program runs.
struct Pipes {
  int in_fd = -1;   // the program's standard input; -1 once closed
  int out_fd = -1;  // its standard output; -1 once it ended
  int err_fd = -1;  // its standard error when captured; -1 once it ended
  std::size_t written = 0;
  bool input_done = false;  // all input written; the pipe may still be held open
};

// One read from an output pipe into `sink`; the pipe is closed at its end.
void read_into(int& fd, std::string& sink) {
  char buf[kReadChunk];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0)
    close_fd(fd);
  else
    sink.append(buf, static_cast<std::size_t>(n));
}

void write_input(Pipes& p, const Launch& how) {
  ssize_t n = ::write(p.in_fd, how.input.data() + p.written, how.input.size() - p.written);
  if (n > 0)
    p.written += static_cast<std::size_t>(n);
  p.input_done = (n < 0 && errno != EAGAIN) || p.written == how.input.size();
  if (p.input_done && how.sample_memory_at.empty())
    close_fd(p.in_fd);
}

void exchange(Pipes& p, const Launch& how, pid_t pid, Outcome& result) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(how.timeout_seconds);
  while (p.out_fd >= 0 || p.err_fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      return;
    }
    pollfd fds[3] = {
        {p.out_fd, POLLIN, 0}, {p.input_done ? -1 : p.in_fd, POLLOUT, 0}, {p.err_fd, POLLIN, 0}};
    if (::poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR)
      return;
    if (fds[0].revents & (POLLIN | POLLHUP))
      read_into(p.out_fd, result.output);
    if (fds[2].revents & (POLLIN | POLLHUP))
      read_into(p.err_fd, result.errors);
    if (p.in_fd >= 0 && !p.input_done && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)))
      write_input(p, how);
    if (p.in_fd >= 0 && p.input_done &&
        result.output.find(how.sample_memory_at) != std::string::npos) {
      result.peak_rss_kb = peak_memory_kb(pid, "VmHWM:");
      result.peak_address_space_kb = peak_memory_kb(pid, "VmPeak:");
      close_fd(p.in_fd);
    }
  }
}

}  // namespace

Outcome launch(const Launch& how) {
  Outcome result;
  int in_pipe[2], out_pipe[2], err_pipe[2] = {-1, -1};
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 ||
      (how.capture_errors && ::pipe(err_pipe) != 0))
    return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    if (err_pipe[0] >= 0)
      ::close(err_pipe[0]);
    run_child(how, {in_pipe[0], out_pipe[1], err_pipe[1]});
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (err_pipe[1] >= 0)
    ::close(err_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);
  Pipes p;
  p.in_fd = in_pipe[1];
  p.out_fd = out_pipe[0];
  p.err_fd = err_pipe[0];
  if (how.input_kind == Input::kClosed || how.input.empty())
    close_fd(p.in_fd);
  else
    ::fcntl(p.in_fd, F_SETFL, O_NONBLOCK);
  exchange(p, how, pid, result);
  close_fd(p.in_fd);
  close_fd(p.out_fd);
  close_fd(p.err_fd);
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

std::string other_users_unavailable() {
  if (::geteuid() != 0)
    return "acting as other users needs root";
  pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(become_user({kNobodyId, kNobodyId, kNobodyId}) ? 0 : kExitCannotDropPrivileges);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return "cannot start a process to try another user";
  if (WEXITSTATUS(status) != 0)
    return "cannot switch to another user";
  return "";
}

std::string emptied_directories_unavailable() {
  if (::geteuid() != 0)
    return "a mount namespace needs root";
  pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(empty_directories({"/proc"}) ? 0 : kExitCannotStart);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return "cannot start a process to try a mount namespace";
  if (WEXITSTATUS(status) != 0)
    return "the system refuses a mount namespace of the tests' own";
  return "";
}

bool empty_directories(const std::vector<std::string>& directories) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  for (const std::string& directory : directories) {
    if (::mount("none", directory.c_str(), "tmpfs", 0, nullptr) != 0)
      return false;
  }
  return true;
}

bool become_user(const SystemUser& user) {
  gid_t shared = user.shared_group;
  return ::setgroups(1, &shared) == 0 && ::setgid(user.group) == 0 && ::setuid(user.user) == 0;
}

void open_to_everyone(const std::string& dir) {
  ::chmod(dir.c_str(), 0777);
}

}  // namespace test_support

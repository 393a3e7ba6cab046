// Test support (POSIX): the real executable started in a directory of its own with its
// standard input kept open, so that a test can act while it converts (send it a signal, stop
// it, change its files) and then let it finish.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace converter_process {

inline constexpr std::chrono::seconds kPatience{60};
inline constexpr std::chrono::milliseconds kPollStep{1};

// One run of the executable whose input stays open: it is not waited for until the test
// says so. Its output goes to an unnamed file outside the directory it converts in.
struct Converter {
  pid_t pid = -1;
  int input = -1;
  std::FILE* output = nullptr;
};

inline Converter start_converter(const std::string& dir, const std::string& answers) {
  Converter c;
  int in_pipe[2];
  c.output = std::tmpfile();
  if (c.output == nullptr || pipe2(in_pipe, O_CLOEXEC) != 0)
    return c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(fileno(c.output), STDOUT_FILENO);
    close(in_pipe[0]);
    close(in_pipe[1]);
    // Started from a test runner, the interrupts must reach the program as from a shell.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      signal(sig, SIG_DFL);
    // The signals that dump core must leave no core file in the directory.
    struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    execl(MQO2SRF_EXE, "mqo2srf", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  c.input = in_pipe[1];
  signal(SIGPIPE, SIG_IGN);
  if (write(c.input, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
    close(c.input);
    c.input = -1;
  }
  return c;
}

struct Finished {
  int status = -1;  // the wait status
  std::string output;
};

// Closes the converter's input and waits for it to end; kills it when it does not end.
inline Finished finish(Converter& c) {
  Finished f;
  if (c.input >= 0)
    close(c.input);
  c.input = -1;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (waitpid(c.pid, &f.status, WNOHANG) != c.pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &f.status, 0);
      break;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  std::rewind(c.output);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, c.output)) > 0;)
    f.output.append(buf, n);
  std::fclose(c.output);
  c.output = nullptr;
  return f;
}

// What the converter has printed so far, while it runs.
inline std::string shown_so_far(const Converter& c) {
  return test_support::read_file("/proc/self/fd/" + std::to_string(fileno(c.output)));
}

// Waits until the converter's output ends with `text`.
inline bool wait_for_output(const Converter& c, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!shown_so_far(c).ends_with(text)) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

}  // namespace converter_process

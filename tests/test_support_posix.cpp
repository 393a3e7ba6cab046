// Test support over POSIX: private directories, file contents, and runs of the real
// executable through fork and exec.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/test_support.h"

namespace test_support {

TempDir::TempDir() {
  char templ[] = "/tmp/mqo2srf-test-XXXXXX";
  if (mkdtemp(templ) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr)
    previous_ = cwd;
  if (chdir(path_.c_str()) != 0)
    throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
    // nothing more to do: the directory is removed all the same
  }
  std::error_code ec;
  // Make everything removable again after tests that took permissions away.
  for (auto& entry : std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool make_directory(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0;
}

bool make_read_only(const std::string& path) {
  return chmod(path.c_str(), 0444) == 0;
}

bool make_hard_link(const std::string& target, const std::string& path) {
  return link(target.c_str(), path.c_str()) == 0;
}

FileKind file_kind(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return FileKind::kNone;
  if (S_ISREG(st.st_mode))
    return FileKind::kFile;
  return S_ISDIR(st.st_mode) ? FileKind::kDirectory : FileKind::kOther;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr)
    return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..")
      names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// In a child: starts the executable. A test that runs it as another user (its effective
// user changed, its real user root) may not reach the build directory under that user, so
// the executable is opened with root's rights and started from the open file.
namespace {

[[noreturn]] void exec_program() {
  uid_t effective = geteuid();
  int fd = -1;
  if (effective != 0 && getuid() == 0 && seteuid(0) == 0) {
    fd = open(MQO2SRF_EXE, O_RDONLY | O_CLOEXEC);
    if (seteuid(effective) != 0)
      _exit(127);
  } else {
    fd = open(MQO2SRF_EXE, O_RDONLY | O_CLOEXEC);
  }
  char name[] = "mqo2srf";
  char* argv[] = {name, nullptr};
  if (fd >= 0)
    fexecve(fd, argv, environ);
  _exit(127);
}

}  // namespace

void apply_environment(const Environment& environment) {
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

RunResult run_program(const std::string& dir, const std::string& input, int timeout_seconds) {
  return run_program_with_environment(dir, input, {}, timeout_seconds);
}

RunResult run_program_with_environment(const std::string& dir, const std::string& input,
                                       const Environment& environment, int timeout_seconds) {
  RunResult result;
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0)
    return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    apply_environment(environment);
    exec_program();
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  bool in_open = true;
  if (input.empty()) {
    close(in_pipe[1]);
    in_open = false;
  }
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {in_open ? in_pipe[1] : -1, POLLOUT, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR) {
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[65536];
      ssize_t n = read(out_pipe[0], buf, sizeof buf);
      if (n <= 0)
        break;
      result.output.append(buf, static_cast<std::size_t>(n));
    }
    if (in_open && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
      if (n > 0)
        written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN)
        written = input.size();
      if (written == input.size()) {
        close(in_pipe[1]);
        in_open = false;
      }
    }
  }
  if (in_open)
    close(in_pipe[1]);
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!result.timed_out && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

std::string cp932_to_utf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return "";
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    return "<invalid CP932>";
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace test_support

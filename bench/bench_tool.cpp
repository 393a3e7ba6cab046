// bench: the measurements of the benchmark, each printed as "seconds peak_rss_kib".
//   bench_tool floor MODEL SURF_BYTES OUT   the I/O floor: the model read once and a file of
//                                           the SURF file's size written once, both in 1 MiB
//                                           blocks with one system call each
//   bench_tool run DIR INPUT PROGRAM        PROGRAM started in DIR with the file INPUT as its
//                                           standard input and /dev/null as its standard
//                                           output; its wall time and peak RSS
//   bench_tool pty DIR INPUT PROGRAM        the same with a pseudo-terminal as its standard
//                                           output, read to its end by this process
// The run is started from this small process, since Linux carries the peak RSS of the
// process that forks over into the child's figure.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1024 * 1024;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int floor_run(const char* model, long long surf_bytes, const char* out_name) {
  auto start = std::chrono::steady_clock::now();
  std::vector<char> block(kBlock, 'x');
  int in = ::open(model, O_RDONLY);
  if (in < 0)
    return 1;
  unsigned long sum = 0;
  ssize_t n;
  while ((n = ::read(in, block.data(), kBlock)) > 0)
    sum += static_cast<unsigned char>(block[static_cast<std::size_t>(n) - 1]);
  ::close(in);
  int out = ::open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return 1;
  for (long long left = surf_bytes; left > 0;) {
    std::size_t chunk =
        left < static_cast<long long>(kBlock) ? static_cast<std::size_t>(left) : kBlock;
    if (::write(out, block.data(), chunk) != static_cast<ssize_t>(chunk))
      return 1;
    left -= static_cast<long long>(chunk);
  }
  ::close(out);
  std::printf("%.6f 0 %lu\n", seconds_since(start), sum % 2);
  return 0;
}

// The child's standard input is INPUT and it runs in DIR; its standard output is /dev/null,
// or with `terminal` the pseudo-terminal whose other side `terminal_fd` is.
int program_run(const char* dir, const char* input, char** argv, bool terminal) {
  auto start = std::chrono::steady_clock::now();
  int terminal_fd = -1;
  pid_t pid = terminal ? ::forkpty(&terminal_fd, nullptr, nullptr, nullptr) : ::fork();
  if (pid == 0) {
    int fd = ::open(input, O_RDONLY);
    if (fd < 0 || ::chdir(dir) != 0 || ::dup2(fd, 0) < 0)
      ::_exit(127);
    if (!terminal) {
      int null_fd = ::open("/dev/null", O_WRONLY);
      if (null_fd < 0 || ::dup2(null_fd, 1) < 0)
        ::_exit(127);
    }
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  if (pid < 0)
    return 1;
  if (terminal) {
    std::vector<char> sink(kBlock);
    while (::read(terminal_fd, sink.data(), sink.size()) > 0) {
    }
    ::close(terminal_fd);
  }
  int status = 0;
  struct rusage usage;
  if (::wait4(pid, &status, 0, &usage) != pid)
    return 1;
  std::printf("%.6f %ld\n", seconds_since(start), usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "floor") == 0)
    return floor_run(argv[2], std::atoll(argv[3]), argv[4]);
  if (argc >= 5 && std::strcmp(argv[1], "run") == 0)
    return program_run(argv[2], argv[3], argv + 4, false);
  if (argc >= 5 && std::strcmp(argv[1], "pty") == 0)
    return program_run(argv[2], argv[3], argv + 4, true);
  std::fprintf(stderr,
               "usage: bench_tool floor MODEL SURF_BYTES OUT | run DIR INPUT PROGRAM | "
               "pty DIR INPUT PROGRAM\n");
  return 2;
}

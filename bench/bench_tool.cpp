// bench: the two measurements of the benchmark, each printed as "seconds peak_rss_kib".
//   bench_tool floor MODEL SURF_BYTES OUT   the I/O floor: the model read once and a file of
//                                           the SURF file's size written once, with plain
//                                           buffered standard I/O
//   bench_tool run DIR INPUT PROGRAM        PROGRAM started in DIR with the file INPUT as its
//                                           standard input; its wall time and peak RSS
// The run is started from this small process, since Linux carries the peak RSS of the
// process that forks over into the child's figure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int floor_run(const char* model, long long surf_bytes, const char* out_name) {
  auto start = std::chrono::steady_clock::now();
  std::vector<char> block(kBlock, 'x');
  std::FILE* in = std::fopen(model, "rb");
  if (in == nullptr)
    return 1;
  unsigned long sum = 0;
  std::size_t n;
  while ((n = std::fread(block.data(), 1, kBlock, in)) > 0)
    sum += static_cast<unsigned char>(block[n - 1]);
  std::fclose(in);
  std::FILE* out = std::fopen(out_name, "wb");
  if (out == nullptr)
    return 1;
  for (long long left = surf_bytes; left > 0;) {
    std::size_t chunk =
        left < static_cast<long long>(kBlock) ? static_cast<std::size_t>(left) : kBlock;
    std::fwrite(block.data(), 1, chunk, out);
    left -= static_cast<long long>(chunk);
  }
  std::fclose(out);
  std::printf("%.6f 0 %lu\n", seconds_since(start), sum % 2);
  return 0;
}

int program_run(const char* dir, const char* input, char** argv) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(input, O_RDONLY);
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (fd < 0 || null_fd < 0 || ::chdir(dir) != 0 || ::dup2(fd, 0) < 0 || ::dup2(null_fd, 1) < 0)
      ::_exit(127);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
    return 1;
  std::printf("%.6f %ld\n", seconds_since(start), usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "floor") == 0)
    return floor_run(argv[2], std::atoll(argv[3]), argv[4]);
  if (argc >= 5 && std::strcmp(argv[1], "run") == 0)
    return program_run(argv[2], argv[3], argv + 4);
  std::fprintf(stderr, "usage: bench_tool floor MODEL SURF_BYTES OUT | run DIR INPUT PROGRAM\n");
  return 2;
}

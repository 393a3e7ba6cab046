// srfview: the system layer over POSIX.
#include <fcntl.h>
#include <sched.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "srfview/system.h"

namespace srfview::system {

namespace {

constexpr int kTemporaryNameTries = 100;
constexpr const char* kEmptyDevice = "/dev/null";
constexpr int kPipeReadEnd = 0;
constexpr int kPipeWriteEnd = 1;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
// The last resort for random bytes: the clock and the process mixed, then stepped as a
// linear congruential generator (Knuth's constants), its top byte taken.
constexpr int kSecondsShift = 20, kProcessShift = 40, kTopByteShift = 56;
constexpr std::uint64_t kStepMultiplier = 6364136223846793005u;
constexpr std::uint64_t kStepIncrement = 1442695040888963407u;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now; false when the system reports a failure (a write that did not reach
  // the disk).
  bool close_now() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

void write_stream(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

Existing kind_of(mode_t mode) {
  if (S_ISREG(mode))
    return Existing::kRegularFile;
  if (S_ISDIR(mode))
    return Existing::kDirectory;
  if (S_ISLNK(mode))
    return Existing::kLink;
  return Existing::kOther;
}

// Opens a fresh file in the target's directory, under a name that exists nowhere yet.
int create_temporary(const std::string& path, std::string& name) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    name = temporary_name(path);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

// Random bytes from /dev/urandom, where getrandom is missing.
bool read_urandom(std::uint8_t* out, std::size_t count) {
  Descriptor source(open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  std::size_t done = 0;
  while (source.get() >= 0 && done < count) {
    ssize_t n = read(source.get(), out + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return done == count;
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n == 0)
      errno = ENOSPC;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The whole file on the disk before it takes the target's name, so that a crash leaves
// either the old file or the whole new one.
bool write_durably(Descriptor& file, const std::vector<std::uint8_t>& bytes) {
  return write_all(file.get(), bytes) && fsync(file.get()) == 0 && file.close_now();
}

bool is_closed(int fd) {
  return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// A descriptor for the standard stream `fd`: reading gives the end at once, writing goes
// nowhere (or fails, as to a reader gone). -1 when none can be had.
int empty_stream(int fd) {
  int device = open(kEmptyDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (device >= 0)
    return device;
  int ends[2];
  if (pipe(ends) != 0)
    return -1;
  int kept = fd == STDIN_FILENO ? kPipeReadEnd : kPipeWriteEnd;
  close(ends[1 - kept]);
  return ends[kept];
}

}  // namespace

const std::string_view kNameSeparators = "/";

void claim_standard_streams() {
  // In order, so that each new descriptor takes the lowest one free: the closed one itself.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!is_closed(fd))
      continue;
    int stream = empty_stream(fd);
    if (stream > fd) {
      dup2(stream, fd);
      close(stream);
    }
  }
}

bool program_arguments(int argc, char** argv, std::vector<std::string>& arguments, std::string&) {
  arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  return true;
}

void write_output(std::string_view text) {
  std::fflush(stdout);
  write_stream(STDOUT_FILENO, text);
}

void write_error(std::string_view text) {
  write_stream(STDERR_FILENO, text);
}

bool read_file(const std::string& path, const std::function<std::span<char>()>& space,
               const std::function<bool(std::size_t)>& took, std::string& error) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (file.get() < 0 || fstat(file.get(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = not_a_regular_file(kind_of(st.st_mode));
    return false;
  }
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  for (;;) {
    std::span<char> room = space();
    ssize_t got = read(file.get(), room.data(), room.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0 || !took(static_cast<std::size_t>(got)))
      return true;
  }
}

Existing what_is_at(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return Existing::kNothing;
  return kind_of(st.st_mode);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool replace_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                  std::string& error) {
  std::string temporary;
  Descriptor file(create_temporary(path, temporary));
  if (file.get() < 0) {
    error = std::strerror(errno);
    return false;
  }
  auto give_up = [&](std::string reason) {
    unlink(temporary.c_str());
    error = std::move(reason);
    return false;
  };
  if (!write_durably(file, bytes))
    return give_up(std::strerror(errno));
  // Checked again at the last moment: the name may have changed while the picture was drawn.
  Existing existing = what_is_at(path);
  if (existing != Existing::kNothing && existing != Existing::kRegularFile)
    return give_up(not_a_regular_file(existing));
  if (rename(temporary.c_str(), path.c_str()) != 0)
    return give_up(std::strerror(errno));
  return true;
}

void random_bytes(std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = getrandom(out + done, count - done, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  if (done == count || read_urandom(out, count))
    return;
  // No source of random numbers at all: the clock and the process, which the names' being
  // made afresh until one is new still copes with.
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t state = static_cast<std::uint64_t>(now.tv_nsec) ^
                        static_cast<std::uint64_t>(now.tv_sec) << kSecondsShift ^
                        static_cast<std::uint64_t>(getpid()) << kProcessShift;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * kStepMultiplier + kStepIncrement;
    out[i] = static_cast<std::uint8_t>(state >> kTopByteShift);
  }
}

std::size_t processors_available() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::uint32_t console_process_count() {
  return 0;
}

void wait_for_key() {}

}  // namespace srfview::system

// fuzz: what the converter's fuzz targets share: a private working directory with the console sent
// to /dev/null, raw access to the harness's own files, and the report of a broken invariant.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

// Writes the bytes unchanged (no text-mode translation): the input as the user's file.
inline void write_raw(const char* name, std::string_view bytes) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    fail("cannot write", name);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      fail("cannot write", name);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// The file's bytes; "" when it does not exist.
inline std::string read_raw(const char* name) {
  std::string bytes;
  int fd = ::open(name, O_RDONLY);
  if (fd < 0)
    return bytes;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0)
    bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

inline std::vector<std::string> directory_entries() {
  std::vector<std::string> names;
  DIR* d = ::opendir(".");
  if (d == nullptr)
    fail("cannot list the private directory", "");
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..")
      names.push_back(n);
  }
  ::closedir(d);
  return names;
}

inline void empty_directory() {
  for (const std::string& name : directory_entries()) {
    if (::unlink(name.c_str()) != 0)
      fail("cannot remove", name);
  }
}

// The private directory, made once at start-up, and the directory the fuzzer started in.
struct Directories {
  std::string private_path;
  int private_fd = -1;
  int original_fd = -1;
};

inline Directories& directories() {
  static Directories d;
  return d;
}

inline void remove_private_directory() {
  Directories& d = directories();
  if (::fchdir(d.private_fd) == 0)
    empty_directory();
  if (::fchdir(d.original_fd) == 0)
    ::rmdir(d.private_path.c_str());
}

// Makes a fresh directory for the conversions (the work files have fixed names in the
// current directory), removed again at a normal exit, and sends the converter's console
// output to /dev/null so that only the fuzzer's own report (on stderr) reaches the terminal.
// The directory goes under $MQO2SRF_FUZZ_WORK when that is set, else /dev/shm (every input
// makes many files), else /tmp. Worker processes that libFuzzer kills (-fork, -jobs) leave
// theirs behind, which is why fuzz/smoke.sh points MQO2SRF_FUZZ_WORK into its own
// directory.
inline void make_private_directory() {
  std::string bases[] = {"", "/dev/shm", "/tmp"};
  if (const char* chosen = std::getenv("MQO2SRF_FUZZ_WORK"))
    bases[0] = chosen;
  char* path = nullptr;
  std::string templ;
  for (const std::string& base : bases) {
    if (base.empty())
      continue;
    templ = base + "/mqo2srf-fuzz-XXXXXX";
    path = ::mkdtemp(templ.data());
    if (path != nullptr)
      break;
  }
  if (path == nullptr)
    fail("cannot make the private directory", templ);
  Directories& d = directories();
  d.private_path = path;
  d.private_fd = ::open(path, O_RDONLY | O_DIRECTORY);
  d.original_fd = ::open(".", O_RDONLY | O_DIRECTORY);
  if (d.private_fd < 0 || d.original_fd < 0)
    fail("cannot open the directories", path);
  std::atexit(remove_private_directory);
  int null_fd = ::open("/dev/null", O_WRONLY);
  if (null_fd < 0 || ::dup2(null_fd, STDOUT_FILENO) < 0)
    fail("cannot send the console to /dev/null", "");
  ::close(null_fd);
}

// Works in the private directory for one input. The fuzzer's own relative paths (corpus,
// dictionary) keep pointing where they did once the input is done; a crash inside the
// input writes its artifact relative to the private directory, hence -artifact_prefix
// with an absolute path.
class InPrivateDirectory {
 public:
  InPrivateDirectory() {
    if (::fchdir(directories().private_fd) != 0)
      fail("cannot enter the private directory", directories().private_path);
  }
  ~InPrivateDirectory() {
    empty_directory();
    if (::fchdir(directories().original_fd) != 0)
      fail("cannot leave the private directory", "");
  }
  InPrivateDirectory(const InPrivateDirectory&) = delete;
  InPrivateDirectory& operator=(const InPrivateDirectory&) = delete;
};

}  // namespace fuzz

// libFuzzer's start-up hook, the same for every target: each target includes this header
// once, so the definition stands once in each fuzzer.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::make_private_directory();
  return 0;
}

// fuzz: what the converter's fuzz targets share. They link the converter's library with its
// files kept in memory (platform/memory_files.h), so an input's files never reach the disk:
// the input is put in the directory in memory, what a conversion leaves is read from there,
// and the directory is emptied between inputs. The console goes to /dev/null, or, while a
// target captures it, to a file in memory (memfd) that is read back; the report of a broken
// invariant goes to standard error.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_files.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

// Puts the bytes unchanged under `name`: the input as the user's file.
inline void write_raw(const char* name, std::string_view bytes) {
  platform::memory_files::put_file(name, bytes);
}

// The file's bytes; "" when it does not exist.
inline std::string read_raw(const char* name) {
  return platform::memory_files::file_bytes(name).value_or("");
}

// Every name in the directory, in order.
inline std::vector<std::string> directory_entries() {
  return platform::memory_files::names();
}

inline void empty_directory() {
  platform::memory_files::clear();
}

// An empty directory for one input, emptied again when the input is done. By then every
// file the input's runs opened must be closed again, as a leaked handle would be a descriptor
// the program never gives back.
class FreshDirectory {
 public:
  FreshDirectory() { empty_directory(); }
  ~FreshDirectory() {
    empty_directory();
    if (std::size_t open = platform::memory_files::open_handles(); open != 0)
      fail("files left open after the input:", std::to_string(open));
  }
  FreshDirectory(const FreshDirectory&) = delete;
  FreshDirectory& operator=(const FreshDirectory&) = delete;
};

// A file in memory, which standard output or input is pointed at for a while.
inline int make_memory_stream() {
  int fd = ::memfd_create("mqo2srf-fuzz", MFD_CLOEXEC);
  if (fd < 0)
    fail("cannot make a file in memory for the console", "");
  return fd;
}

inline int output_stream() {
  static int fd = make_memory_stream();
  return fd;
}

inline int input_stream() {
  static int fd = make_memory_stream();
  return fd;
}

inline void refill_memory_stream(int fd, std::string_view bytes) {
  if (::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    fail("cannot fill the file in memory", "");
}

// Standard output goes to /dev/null, as it does outside a capture.
inline void send_console_to_null() {
  static int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0 || ::dup2(null_fd, STDOUT_FILENO) < 0)
    fail("cannot send the console to /dev/null", "");
}

// What the converter writes to standard output while the capture lives: text() gives it.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    std::fflush(stdout);
    refill_memory_stream(output_stream(), "");
    if (::lseek(output_stream(), 0, SEEK_SET) != 0 || ::dup2(output_stream(), STDOUT_FILENO) < 0)
      fail("cannot capture the console", "");
  }
  ~ConsoleCapture() { end(); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Ends the capture: standard output goes to /dev/null again. What it took.
  std::string text() {
    end();
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    for (off_t at = 0; (n = ::pread(output_stream(), buffer, sizeof buffer, at)) > 0; at += n)
      bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

 private:
  void end() {
    if (!capturing_)
      return;
    std::fflush(stdout);
    send_console_to_null();
    capturing_ = false;
  }
  bool capturing_ = true;
};

// Standard input reads `bytes` from their start, as a file or pipe of them would.
inline void feed_standard_input(std::string_view bytes) {
  refill_memory_stream(input_stream(), bytes);
  if (::dup2(input_stream(), STDIN_FILENO) < 0 || std::fseek(stdin, 0, SEEK_SET) != 0)
    fail("cannot feed standard input", "");
  std::clearerr(stdin);
}

}  // namespace fuzz

// libFuzzer's start-up hook, the same for every target: each target includes this header
// once, so the definition stands once in each fuzzer. The console goes to /dev/null, so that
// only the fuzzer's own report (on standard error) reaches the terminal.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::send_console_to_null();
  return 0;
}

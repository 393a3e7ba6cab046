// Test support: private directories, file contents, and runs of the real executable.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A fresh directory under the system's directory for temporary files; the process works inside it
// while the object lives, and the directory with everything in it is removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);  // "" when it does not exist
bool file_exists(const std::string& path);
bool make_directory(const std::string& path);
// Takes the right to write away from everyone (on Windows: the read-only attribute).
bool make_read_only(const std::string& path);
bool make_hard_link(const std::string& target, const std::string& path);
enum class FileKind { kNone, kFile, kDirectory, kOther };
FileKind file_kind(const std::string& path);  // of the name itself, not of a link's target
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

struct RunResult {
  std::string output;  // standard output, byte for byte
  int status = -1;     // exit status; -1 when the program did not exit normally
  bool timed_out = false;
};

// Runs the mqo2srf executable in `dir` with `input` as its standard input (a pipe that
// ends after the input) and standard output captured. Killed after `timeout_seconds`.
RunResult run_program(const std::string& dir, const std::string& input, int timeout_seconds = 60);

// Environment variables for one run: each pair is set in the program's environment, or
// removed from it when its value is empty.
using Environment = std::vector<std::pair<std::string, std::string>>;

// run_program with the environment changed as `environment` says.
RunResult run_program_with_environment(const std::string& dir, const std::string& input,
                                       const Environment& environment, int timeout_seconds = 60);

// Applies `environment` to the current process (on POSIX, a child after fork).
void apply_environment(const Environment& environment);

// The output with every " (Elapsed time M:S.ms)" replaced by " (Elapsed time *)", since
// the clock is real.
std::string mask_elapsed(const std::string& output);

// Every path above is the bytes of its name: Shift_JIS (code page 932) on Windows, as the
// program sees the names its user types.

// Shift_JIS (code page 932) bytes to UTF-8, for reading Japanese messages in tests.
std::string cp932_to_utf8(const std::string& bytes);

}  // namespace test_support

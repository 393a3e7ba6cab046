// Test support: private directories, file contents, and runs of the real executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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
// A file of tests/golden, the documents the end-to-end tests convert and what they give.
std::string golden_path(const std::string& file);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

// Environment variables for one run: each pair is set in the program's environment, or
// removed from it when its value is empty.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Applies `environment` to the current process (on POSIX, a child after fork).
void apply_environment(const Environment& environment);

enum class Input { kPipe, kClosed };

// A user of the system other than the one running the tests, for runs that share a directory
// (POSIX only, as root): its user id, its own group, and a group it shares with the other
// users of a test.
struct SystemUser {
  unsigned user = 0;
  unsigned group = 0;
  unsigned shared_group = 0;
};

// How to run an executable of the project once: mqo2srf unless `program` says otherwise.
struct Launch {
  std::string program = "";                 // the executable's path; "" for mqo2srf
  std::vector<std::string> arguments = {};  // after the program's name
  std::string dir = "";                     // the program's current directory
  std::string input = "";  // standard input, a pipe that ends after it (Input::kPipe)
  Input input_kind = Input::kPipe;
  Environment environment = {};  // changes to the program's environment
  bool unprivileged = false;     // run as user and group nobody when the tests run as root
                                 // (POSIX only)
  std::optional<SystemUser> as_user = std::nullopt;  // run as this user (POSIX only, as root)
  // The standard streams (0 input, 1 output, 2 error) the program starts without: closed
  // descriptors on POSIX, missing handles on Windows. Nothing is captured of a closed one.
  std::vector<int> closed_streams = {};
  // POSIX, as root: system directories (such as /proc or /dev) that the program finds empty,
  // each covered by an empty file system in a mount namespace of its own.
  std::vector<std::string> emptied_directories = {};
  int timeout_seconds = 60;  // killed after this long
  // When not empty: standard input stays open after the input until the output holds this
  // text, and the program's peak memory is read then, while it waits for more input.
  std::string sample_memory_at = "";
  bool capture_errors = false;  // standard error into Outcome::errors, not the tests' own
  // When above 0: no file the program writes may grow beyond this many bytes, as on a disk
  // that is full; a write past it raises SIGXFSZ, with its default action. POSIX only.
  long file_size_limit = 0;
  // When above 0: the program's address space may not grow beyond this many bytes, so that
  // memory runs out. POSIX only.
  long address_space_limit = 0;
  // When above 0: the program may hold no more than this many files open at once, its
  // standard streams among them. POSIX only.
  int open_file_limit = 0;
};

// What one run gave.
struct Outcome {
  std::string output;           // standard output, byte for byte
  std::string errors;           // standard error, when captured
  int status = -1;              // exit status; -1 when the program did not exit normally
  int signal = 0;               // the signal that ended it, if one did
  unsigned long exit_code = 0;  // Windows: the exit code itself, as the system gives it
  bool timed_out = false;
  long peak_rss_kb = -1;            // the program's peak resident memory, when sampled
  long peak_address_space_kb = -1;  // and the peak of its address space (POSIX only)
};

// Runs the executable as `how` says and waits for it to end.
Outcome launch(const Launch& how);

// Empty when an unprivileged run is possible; otherwise why not, for GTEST_SKIP.
std::string unprivileged_unavailable();

// Empty when the tests may act as other users (SystemUser), as root on POSIX; otherwise why
// not, for GTEST_SKIP.
std::string other_users_unavailable();

// Empty when runs with emptied_directories are possible (as root, where the system lets the
// tests make a mount namespace); otherwise why not, for GTEST_SKIP.
std::string emptied_directories_unavailable();

// In a child process of the tests (POSIX): covers each of `directories` with an empty file
// system, in a mount namespace of the child's own; false when the system refuses.
bool empty_directories(const std::vector<std::string>& directories);

// In a child process of the tests (POSIX): becomes `user`, with its shared group as its one
// supplementary group; false when the system refuses.
bool become_user(const SystemUser& user);

// Lets every user into the directory and write in it (a TempDir is root's alone), so that
// an unprivileged run can work there.
void open_to_everyone(const std::string& dir);

// The output with every " (Elapsed time M:S.ms)" replaced by " (Elapsed time *)", since
// the clock is real.
std::string mask_elapsed(const std::string& output);

// Text with each line feed as CR LF, as the SURF file, a text-mode work file and the
// terminal store it.
std::string crlf(std::string_view text);

// The failure report's first lines, "Error!!" and "Error number N".
std::string error_header(int error_number);

// Every path above, and every argument of a launch, is the bytes of its name: on Windows its
// characters in UTF-8, as the program's file layer spells them.

// The file name that a name typed in the dialogue (Shift_JIS bytes, as it reads them) stands
// for: the bytes themselves on POSIX, their characters in UTF-8 on Windows.
std::string typed_name(const std::string& shift_jis);

// A file name as the program's messages show it in a file or a pipe: the bytes themselves on
// POSIX; on Windows Shift_JIS, each character that Shift_JIS lacks as "?".
std::string shown_name(const std::string& name);

// Shift_JIS (code page 932) bytes to UTF-8, for reading Japanese messages in tests.
std::string cp932_to_utf8(const std::string& bytes);

// The locale of the command line's runs on POSIX, so that its lines come in UTF-8 whatever
// the tests' own environment holds; Windows does not look at it.
inline const Environment kUtf8Locale = {{"LC_ALL", "C.UTF-8"}};

// What the command line wrote to a pipe under kUtf8Locale, in UTF-8: as it stands on POSIX;
// on Windows, where a pipe gets Shift_JIS, converted.
std::string utf8_of_command_line(const std::string& shown);

// Shift_JIS text as the command line shows it on a pipe under kUtf8Locale: UTF-8 on POSIX;
// on Windows as it stands.
std::string as_command_line_shows(const std::string& shift_jis);

}  // namespace test_support

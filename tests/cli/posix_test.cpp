// The command line on what only POSIX has: a SURF file that the disk refuses (a link to
// /dev/full, a file size limit reached in stage 2), a model's copy that the disk refuses, a
// device node as the SURF file, and Ctrl-C in the middle of a batch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "platform/conversion_guard.h"
#include "tests/app/hostile_support.h"
#include "tests/support/converter_process_posix.h"
#include "tests/support/test_support.h"

namespace {

using converter_process::Converter;
using converter_process::Finished;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kFullDevice = "/dev/full";

bool have_full_device() {
  struct stat device;
  return ::stat(kFullDevice, &device) == 0 && S_ISCHR(device.st_mode);
}

test_support::Outcome run_command_line(const std::vector<std::string>& arguments,
                                       long file_size_limit = 0) {
  return test_support::launch({.arguments = arguments,
                               .dir = ".",
                               .input_kind = test_support::Input::kClosed,
                               .capture_errors = true,
                               .file_size_limit = file_size_limit});
}

// A model whose SURF file is larger than any work file: one triangle written 100000 times,
// without a material, about 1.3 MB; its SURF file about 2.1 MB.
std::string many_faces_model() {
  constexpr int kFaces = 100000;
  std::string model =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n"
      "\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface " +
      std::to_string(kFaces) + " {\n";
  for (int i = 0; i < kFaces; ++i)
    model += "\t\t3 V(0 1 2)\n";
  return model + "\t}\n}\nEof\n";
}

// The SURF file refused by the disk, at its first byte or in stage 2: the line names the
// SURF file and the system's reason, and the conversion leaves nothing of itself.
TEST(CommandLineDisk, SurfFileThatCannotBeWrittenIsNamedWithTheReason) {
  if (!have_full_device())
    GTEST_SKIP() << "skipped: no " << kFullDevice;
  struct Case {
    const char* name;
    std::string model;
    bool link_to_full_device;
    long file_size_limit;
    int reason;
  } cases[] = {
      {"FullDevice", hostile::kModel, true, 0, ENOSPC},
      // Less than the SURF file, more than any work file.
      {"FileSizeLimitInStage2", many_faces_model(), false, 1500000, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("m.mqo", c.model);
    if (c.link_to_full_device) {
      ASSERT_EQ(::symlink(kFullDevice, "out.srf"), 0);
    }
    test_support::Outcome run =
        run_command_line({"-f", "-o", "out.srf", "m.mqo"}, c.file_size_limit);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, std::string("mqo2srf: out.srf: error 2: SURF file cannot be written: ") +
                              std::strerror(c.reason) + "\n");
    // The link is the conversion's name and goes with the failure; the device stays.
    EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
    EXPECT_TRUE(have_full_device());
  }
}

// A mirrored model whose face chunk, held while --freeze-mirror waits for its end, is more
// than the disk takes: the conversion fails for that, and leaves no file of its own.
TEST(CommandLineDisk, HeldChunkThatCannotBeWrittenFailsTheConversion) {
  constexpr int kFaces = 3500;  // about 45 kB of face lines
  constexpr long kLimit = 40000;
  std::string head =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"o\" {\n\tmirror 1\n\tvertex 3 {\n"
      "\t\t1 0 0\n\t\t2 0 0\n\t\t1 1 0\n\t}\n";
  std::string faces = "\tface " + std::to_string(kFaces) + " {\n";
  for (int i = 0; i < kFaces; ++i)
    faces += "\t\t3 V(0 1 2)\n";
  faces += "\t}\n";
  ASSERT_GT(static_cast<long>(faces.size()), kLimit);
  ASSERT_LT(static_cast<long>(head.size()), kLimit);
  TempDir dir;
  write_file("m.mqo", head + faces + "}\nEof\n");
  test_support::Outcome run =
      run_command_line({"--freeze-mirror", "-o", "out.srf", "m.mqo"}, kLimit);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            std::string("mqo2srf: m.mqo: error 2: ") + cli::kCopyScratchFileFailed + "\n");
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
}

// A device node as the SURF file is written to, and never removed, whether the conversion
// succeeds or fails: its name is no file of the conversion's.
TEST(CommandLineDisk, DeviceNodeAsSurfFileStays) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "skipped: making a device node needs root";
  for (const char* model : {hostile::kModel.c_str(), "no model at all\n"}) {
    SCOPED_TRACE(model);
    TempDir dir;
    write_file("m.mqo", model);
    // Another /dev/null, in the test's own directory.
    ASSERT_EQ(::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
    test_support::Outcome run = run_command_line({"-f", "-o", "null", "m.mqo"});
    EXPECT_EQ(run.signal, 0);
    struct stat node;
    ASSERT_EQ(::lstat("null", &node), 0) << "the device node was removed";
    EXPECT_TRUE(S_ISCHR(node.st_mode));
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"m.mqo", "null"}));
  }
}

// Ctrl-C while the second model of three converts: its work files and its unfinished SURF
// file go, the first model's SURF file stays whole, the third is never begun, and the
// program ends as Ctrl-C ends it.
TEST(CommandLineInterrupt, EndsTheBatchWithTheCleanUpOfTheRunningConversion) {
  const std::string small = hostile::generated_model(1, 8, 0);
  const std::string second = hostile::generated_model(2, 8, 1);
  std::string reference;
  {
    TempDir dir;
    write_file("a.mqo", small);
    ASSERT_EQ(run_command_line({"-q", "a.mqo"}).status, 0);
    reference = read_file("a.srf");
  }
  TempDir dir;
  write_file("a.mqo", small);
  write_file("b.mqo", second);
  write_file("c.mqo", small);
  Converter r =
      converter_process::start({.arguments = {"a.mqo", "b.mqo", "c.mqo"}, .traced = true});
  ASSERT_GT(r.pid, 0);
  // Held where the second model's first work file is made, its first model's line printed.
  bool second_begun = converter_process::hold_at(r, converter_process::created("tmp.$$$", 2));
  converter_process::let_go(r, SIGINT);
  Finished f = converter_process::finish(r);
  ASSERT_TRUE(second_begun) << f.output << f.errors;
  ASSERT_TRUE(WIFSIGNALED(f.status)) << f.status;
  EXPECT_EQ(WTERMSIG(f.status), SIGINT);
  EXPECT_EQ(f.errors, cli::kInterrupted);
  EXPECT_TRUE(f.output.starts_with("a.mqo -> a.srf: ")) << f.output;
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"a.mqo", "a.srf", "b.mqo", "c.mqo"}));
  EXPECT_TRUE(read_file("a.srf") == reference);
  EXPECT_TRUE(read_file("b.mqo") == second);
}

// While another conversion holds the directory's lock, the command line says so once on
// standard error and waits before it creates anything; it converts once the lock is free.
TEST(CommandLineLock, SaysOnceThatItWaitsThenConverts) {
  TempDir dir;
  write_file("m.mqo", hostile::kModel);
  // The lock of the directory, held as another conversion holds it.
  platform::DirectoryLock held;
  ASSERT_EQ(platform::try_lock_current_directory(held), platform::LockAttempt::kTaken);
  Converter r = converter_process::start({.arguments = {"m.mqo"}, .traced = true});
  ASSERT_GT(r.pid, 0);
  const std::string waiting = std::string("mqo2srf: m.srf: ") + cli::kWaiting + "\n";
  EXPECT_TRUE(converter_process::hold_at(r, converter_process::printed(waiting, true)));
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{platform::kDirectoryLockName, "m.mqo"}));
  platform::unlock_directory(held);
  Finished f = converter_process::finish(r);
  EXPECT_TRUE(WIFEXITED(f.status) && WEXITSTATUS(f.status) == 0) << f.status;
  EXPECT_EQ(f.errors, waiting);
  EXPECT_TRUE(f.output.starts_with("m.mqo -> m.srf: ")) << f.output;
  EXPECT_TRUE(read_file("m.srf") == hostile::kModelSurf);
}

// The lock of `dir`, held as another conversion holds it, until the object goes.
class HeldDirectoryLock {
 public:
  explicit HeldDirectoryLock(const std::string& dir)
      : attempt_(platform::try_lock_directory(lock_, dir)) {}
  ~HeldDirectoryLock() { platform::unlock_directory(lock_); }
  HeldDirectoryLock(const HeldDirectoryLock&) = delete;
  HeldDirectoryLock& operator=(const HeldDirectoryLock&) = delete;
  bool held() const { return attempt_ == platform::LockAttempt::kTaken; }

 private:
  platform::DirectoryLock lock_;
  platform::LockAttempt attempt_;
};

// A conversion holds the lock of its SURF file's directory alone: with the lock of another
// directory held, it converts at once, without a line about waiting, and leaves that lock as
// it is.
TEST(CommandLineLock, OtherDirectoriesLockHoldsNothingUp) {
  struct Case {
    const char* name;
    const char* held;  // the directory whose lock is held
    std::vector<std::string> arguments;
    std::string output;
    std::vector<std::string> left_in_current;
    std::vector<std::string> left_in_b;
  } cases[] = {
      {"CurrentHeldSurfInB",
       ".",
       {"-o", "b/m.srf", "m.mqo"},
       "m.mqo -> b/m.srf: ",
       {"b", platform::kDirectoryLockName, "m.mqo"},
       {"m.srf"}},
      {"BHeldSurfInCurrent",
       "b",
       {"m.mqo"},
       "m.mqo -> m.srf: ",
       {"b", "m.mqo", "m.srf"},
       {platform::kDirectoryLockName}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("m.mqo", hostile::kModel);
    ASSERT_EQ(::mkdir("b", 0700), 0);
    HeldDirectoryLock lock(c.held);
    ASSERT_TRUE(lock.held());
    test_support::Outcome run = run_command_line(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(list_dir("."), c.left_in_current);
    EXPECT_EQ(list_dir("b"), c.left_in_b);
  }
}

// From a directory the user cannot write, models convert into directories they can write:
// the work files and the lock go beside the SURF file. A SURF file in the current directory
// cannot be created, and nothing is made there.
TEST(CommandLineFolders, CurrentDirectoryNotWritableIsNoObstacle) {
  std::string why = test_support::unprivileged_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: needs an unprivileged user, but " << why;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string errors;
    std::vector<std::string> left_in_out;
  } cases[] = {
      {"OutputIntoAWritableDirectory",
       {"-o", "../out/m.srf", "m.mqo"},
       0,
       "m.mqo -> ../out/m.srf: ",
       "",
       {"m.srf", "x.mqo"}},
      {"ModelInAWritableDirectory",
       {"../out/x.mqo"},
       0,
       "../out/x.mqo -> ../out/x.srf: ",
       "",
       {"x.mqo", "x.srf"}},
      {"SurfFileInTheCurrentDirectory",
       {"m.mqo"},
       2,
       "",
       "mqo2srf: m.srf: cannot create: " + std::string(std::strerror(EACCES)) + "\n",
       {"x.mqo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    test_support::open_to_everyone(dir.path());
    ASSERT_EQ(::mkdir("out", 0777), 0);
    ASSERT_EQ(::chmod("out", 0777), 0);
    write_file("out/x.mqo", hostile::kModel);
    ASSERT_EQ(::mkdir("here", 0755), 0);
    write_file("here/m.mqo", hostile::kModel);
    ASSERT_EQ(::chmod("here", 0555), 0);
    test_support::Outcome run = test_support::launch({.arguments = c.arguments,
                                                      .dir = dir.path() + "/here",
                                                      .input_kind = test_support::Input::kClosed,
                                                      .unprivileged = true,
                                                      .capture_errors = true});
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(list_dir("here"), std::vector<std::string>{"m.mqo"});
    EXPECT_EQ(list_dir("out"), c.left_in_out);
    ASSERT_EQ(::chmod("here", 0755), 0);
  }
}

// A SURF name that is a link to one of the conversion's own files, made or not yet made, is
// refused and left as it is; a link into another directory is followed.
TEST(CommandLineOwnFiles, SurfLinkIsJudgedByWhereItLeads) {
  struct Case {
    const char* name;
    const char* target;  // of the link l.srf
    int status;
    std::string errors;
    std::vector<std::string> left;
  } cases[] = {
      {"ToAWorkFileNotYetMade",
       "mat.$$$",
       2,
       "mqo2srf: l.srf: refused as the SURF file: it is the work file mat.$$$, which a "
       "conversion there replaces or removes\n",
       {"l.srf", "m.mqo", "sub"}},
      {"ToAnExistingWorkFileByAnotherPath",
       "sub/../tmp.$$$",
       2,
       "mqo2srf: l.srf: refused as the SURF file: it is the work file tmp.$$$, which a "
       "conversion there replaces or removes\n",
       {"l.srf", "m.mqo", "sub", "tmp.$$$"}},
      {"IntoAnotherDirectory", "sub/tmp.$$$", 0, "", {"l.srf", "m.mqo", "sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("m.mqo", hostile::kModel);
    ASSERT_EQ(::mkdir("sub", 0700), 0);
    if (std::string(c.name) == "ToAnExistingWorkFileByAnotherPath")
      write_file("tmp.$$$", "a stale work file");
    ASSERT_EQ(::symlink(c.target, "l.srf"), 0);
    test_support::Outcome run = run_command_line({"-q", "-f", "-o", "l.srf", "m.mqo"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(list_dir("."), c.left);
    EXPECT_EQ(test_support::file_kind("l.srf"), test_support::FileKind::kOther);
    if (c.status == 0) {
      EXPECT_TRUE(read_file("sub/tmp.$$$") == hostile::kModelSurf);
    }
  }
}

// Everything the command line writes to a terminal of its own, read until it has closed the
// terminal, with line ends as the terminal gives them (CR LF).
std::string run_on_terminal(const std::vector<std::string>& arguments,
                            const test_support::Environment& environment) {
  std::vector<char*> argv = {const_cast<char*>("mqo2srf")};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    test_support::apply_environment(environment);
    ::execv(MQO2SRF_EXE, argv.data());
    ::_exit(127);
  }
  std::string output;
  if (pid < 0)
    return output;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;  // EIO once the program has closed the terminal
    output.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(terminal);
  return output;
}

// On a terminal, what a model or a file name holds never reaches it as control characters:
// a title sequence in an object name, a clear-screen sequence in a file name, and C1 controls
// of a UTF-8 document are shown as escapes, in the locale's character set. The terminal gets
// no byte of a control (C0 but the line ends, DEL) from the program.
TEST(CommandLineTerminal, ShowsControlCharactersAsEscapes) {
  struct Case {
    const char* name;
    const char* locale;
    std::string expected;
  } cases[] = {
      {"Utf8Locale", "C.UTF-8",
       "mqo2srf: t.mqo:5: warning: object \"o\\x1b]0;PWNED\\x07\\u009b2J\xe5\x8f\xb3\" is "
       "subdivided (patch 3); only its control cage is converted, not the smooth surface\r\n"
       "t.mqo -> t.srf: "},
      {"ShiftJisLocale", "ja_JP.SJIS",
       "mqo2srf: t.mqo:5: warning: object \"o\\x1b]0;PWNED\\x07\\u009b2J\x89\x45\" is "
       "subdivided (patch 3); only its control cage is converted, not the smooth surface\r\n"
       "t.mqo -> t.srf: "},
  };
  const std::string model =
      "Metasequoia Document\nFormat Text Ver 1.1\nCodePage utf8\nObject \"o\x1b]0;PWNED\x07"
      "\xc2\x9b"
      "2J\xe5\x8f\xb3\" {\n\tpatch 3\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
      "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
  const std::string missing = "\x1b[2J\x1b[H.mqo";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("t.mqo", model);
    std::string shown = run_on_terminal({"t.mqo", missing}, {{"LC_ALL", c.locale}});
    EXPECT_TRUE(shown.starts_with(c.expected)) << shown;
    EXPECT_TRUE(shown.ends_with(
        "mqo2srf: \\x1b[2J\\x1b[H.mqo: cannot open: " + std::string(std::strerror(ENOENT)) +
        "\r\n2 models: 1 converted, 1 failed\r\n"))
        << shown;
    for (char byte : shown) {
      auto b = static_cast<unsigned char>(byte);
      EXPECT_TRUE((b >= 0x20 && b != 0x7f) || b == '\r' || b == '\n')
          << "control byte " << static_cast<int>(b) << " in " << shown;
    }
  }
}

// The command line started with its standard error on a pipe that the test reads, so that
// the program waits on its own warning lines until the test reads them.
struct OnAPipe {
  pid_t pid = -1;
  int errors = -1;  // the pipe's end the test reads
};

// Standard error on a pipe, and standard output on it too where `output_too` says so.
OnAPipe start_on_a_pipe(const std::vector<std::string>& arguments, bool output_too = false) {
  OnAPipe r;
  int ends[2];
  if (::pipe(ends) != 0)
    return r;
  r.pid = ::fork();
  if (r.pid == 0) {
    int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output_too ? ends[1] : nothing, STDOUT_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[0]);
    ::signal(SIGINT, SIG_DFL);
    std::vector<char*> argv = {const_cast<char*>("mqo2srf")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(MQO2SRF_EXE, argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  r.errors = ends[0];
  return r;
}

// Reads up to and with the first line feed; false at the end.
bool read_first_line(int from, std::string& line) {
  char c = 0;
  while (::read(from, &c, 1) == 1) {
    line += c;
    if (c == '\n')
      return true;
  }
  return false;
}

std::string read_to_end(int from) {
  std::string all;
  char block[65536];
  for (ssize_t n = ::read(from, block, sizeof block); n > 0; n = ::read(from, block, sizeof block))
    all.append(block, static_cast<std::size_t>(n));
  return all;
}

// A model whose warnings, one line for each object with -v, far outgrow a pipe with any
// option: subdivided mirrored objects, whose chunks the freeze holds, and hidden ones.
std::string model_of_many_warnings() {
  constexpr int kObjects = 20000;
  std::string model = "Metasequoia Document\nFormat Text Ver 1.0\n\n";
  for (int k = 0; k < kObjects; ++k) {
    model += "Object \"m" + std::to_string(k) +
             "\" {\n\tpatch 1\n\tmirror 1\n\tvertex 3 {\n\t\t1 0 0\n\t\t2 0 0\n\t\t1 1 0\n\t}\n"
             "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n";
    model += "Object \"h" + std::to_string(k) +
             "\" {\n\tvisible 0\n\tvertex 3 {\n\t\t1 0 5\n\t\t2 0 5\n\t\t1 1 5\n\t}\n"
             "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n";
  }
  return model + "Eof\n";
}

// With -v, where standard output and standard error are one file (a terminal, `2>&1`), each
// object's warning line comes whole before the conversion's first line, never inside one.
TEST(CommandLineWarnings, VerboseLinesComeBeforeTheConversionsOwn) {
  const std::string model = model_of_many_warnings();
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"--freeze-mirror"}, {"--skip-hidden"}};
  for (const std::vector<std::string>& options : option_sets) {
    SCOPED_TRACE(options.empty() ? "as stored" : options.front());
    TempDir dir;
    write_file("m.mqo", model);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-v", "-f", "m.mqo"});
    OnAPipe run = start_on_a_pipe(arguments, true);
    ASSERT_GT(run.pid, 0);
    std::string all = read_to_end(run.errors);
    ::close(run.errors);
    int status = 0;
    ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::size_t last_warning = all.rfind(": warning: object \"");
    std::size_t conversion = all.find("Starting conversion");
    ASSERT_NE(last_warning, std::string::npos);
    ASSERT_NE(conversion, std::string::npos);
    EXPECT_LT(last_warning, conversion);
    EXPECT_EQ(all.find("mqo2srf:", conversion), std::string::npos)
        << all.substr(all.find("mqo2srf:", conversion), 200);
  }
}

// Ctrl-C or a termination request while the transform reads the model ends the program as
// during a conversion: the interrupt line, nothing of the conversion left, and the status of
// the signal. The program is held in the transform by its own warning lines, which -v writes
// as the transform finds them, in a reading of the model before the conversion's, and which
// the test does not read until the signal is sent.
TEST(CommandLineInterrupt, WhileTheTransformReadsTheModel) {
  const std::string model = model_of_many_warnings();
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int signal;
  } cases[] = {
      {"FreezeMirrorCtrlC", {"--freeze-mirror"}, SIGINT},
      {"FreezeMirrorTerminated", {"--freeze-mirror"}, SIGTERM},
      {"BothOptionsTerminated", {"--freeze-mirror", "--skip-hidden"}, SIGTERM},
      {"WarningsOnlyCtrlC", {}, SIGINT},
      {"SurfNotCreatedFreezeMirrorCtrlC", {"--freeze-mirror", "-o", "missing/m.srf"}, SIGINT},
      {"SurfNotCreatedWarningsOnlyTerminated", {"-o", "missing/m.srf"}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("m.mqo", model);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-v", "-f", "m.mqo"});
    OnAPipe run = start_on_a_pipe(arguments);
    ASSERT_GT(run.pid, 0);
    std::string first;
    ASSERT_TRUE(read_first_line(run.errors, first));
    EXPECT_NE(first.find(": warning: object \""), std::string::npos) << first;
    ::kill(run.pid, c.signal);
    std::string rest = read_to_end(run.errors);
    ::close(run.errors);
    int status = 0;
    ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_TRUE(rest.ends_with(cli::kInterrupted))
        << rest.substr(rest.size() - std::min<std::size_t>(rest.size(), 300));
    EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
    EXPECT_TRUE(read_file("m.mqo") == model);
  }
}

}  // namespace

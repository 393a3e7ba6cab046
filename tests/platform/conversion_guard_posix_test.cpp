// A conversion guarded against interrupts and against a second conversion in its directory,
// through the real executable on generated models of some megabytes. An interrupt at any
// moment, by any signal that would end the program, leaves the model and at most the
// complete SURF file, and a crash leaves no partial SURF file under its name; converters
// started together in one directory take turns and each writes what it writes alone, and a
// user who may only read the directory cannot hold them back. The moments are held by the
// tests (tests/support/converter_process_posix.h): each interrupt comes at exactly its point.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "convert/messages.h"
#include "dialog/messages.h"
#include "platform/console.h"
#include "platform/conversion_guard.h"
#include "tests/app/hostile_support.h"
#include "tests/support/converter_process_posix.h"
#include "tests/support/test_support.h"

namespace {

using test_support::file_exists;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using converter_process::after_calls;
using converter_process::Converter;
using converter_process::created;
using converter_process::finish;
using converter_process::Finished;
using converter_process::grown;
using converter_process::hold_at;
using converter_process::let_go;
using converter_process::printed;
using converter_process::removed;
using converter_process::shown_so_far;
using converter_process::start_converter;

constexpr const char* kModelName = "m.mqo";
constexpr const char* kSurfName = "s.srf";
// Converts m.mqo into s.srf; without the final "n" the program then waits at the continue
// question for as long as its input stays open.
constexpr const char* kAnswersUpToTheQuestion = "m\ns\nok\n";
constexpr const char* kCompleted = "\n\nConversion completed!!";
constexpr const char* kStage1Start = "\n\nStarting conversion stage 1/2";
// A moment of a conversion, told by the work files or the SURF file it writes, or by the
// share of its system calls made.
enum class When { kCreated, kRemoved, kGrown, kCallShare };

struct Interrupt {
  const char* name;
  When when;
  const char* file;  // the work file; for kGrown tmp.$$$ or the SURF file (watched where it
                     // is written, since it has no name before it is whole)
  double amount;     // kGrown: part of its full size; kCallShare: part of a whole run's calls
  int signal;
  const char* stale;  // a work file left by an earlier run before the conversion starts
  bool convert_again;
};

struct Reference {
  std::string model;
  std::string surf;
  long stage1_calls = 0;  // the system calls of a whole run up to the start of stage 1
  long calls = 0;         // and up to the continue question
};

// The whole run of a model in a directory of its own, traced up to the continue question.
Reference solo_run(const std::string& model) {
  Reference r;
  r.model = model;
  TempDir dir;
  write_file(kModelName, model);
  Converter c = start_converter(dir.path(), kAnswersUpToTheQuestion, true);
  EXPECT_TRUE(hold_at(c, printed(kStage1Start)));
  r.stage1_calls = c.calls;
  EXPECT_FALSE(hold_at(c, after_calls(LONG_MAX)));  // held at the question
  r.calls = c.calls;
  Finished f = finish(c);
  EXPECT_NE(f.output.find(kCompleted), std::string::npos);
  r.surf = read_file(kSurfName);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{kModelName, kSurfName}));
  return r;
}

// Holds the converter at the interrupt's moment; false when it never came.
bool hold_at_moment(Converter& c, const Interrupt& i, const Reference& r) {
  auto share = [&i](std::size_t whole) {
    return static_cast<long>(i.amount * static_cast<double>(whole));
  };
  switch (i.when) {
    case When::kCreated:
      return hold_at(c, created(i.file));
    case When::kRemoved:
      return hold_at(c, removed(i.file));
    case When::kGrown:
      return std::string(i.file) == kSurfName ? hold_at(c, grown("", share(r.surf.size())))
                                              : hold_at(c, grown(i.file, share(r.model.size())));
    case When::kCallShare:
      break;
  }
  // A share of the calls of the conversion, from the start of its stage 1.
  return hold_at(c, printed(kStage1Start)) &&
         hold_at(c, after_calls(r.stage1_calls +
                                share(static_cast<std::size_t>(r.calls - r.stage1_calls))));
}

constexpr const char* kStaleBytes = "left by an earlier run";

const Interrupt kInterrupts[] = {
    {"FirstWorkFile", When::kCreated, "tmp.$$$", 0, SIGINT, nullptr, false},
    {"TabFreeCopyHalfWay", When::kGrown, "tmp.$$$", 0.5, SIGTERM, nullptr, false},
    {"VertexLinesBegun", When::kCreated, "ver.$$$", 0, SIGHUP, nullptr, false},
    {"MaterialsSplit", When::kCreated, "mat.$$$", 0, SIGINT, nullptr, false},
    {"StageOneOver", When::kRemoved, "tmp.$$$", 0, SIGTERM, nullptr, false},
    {"VertexPassOver", When::kRemoved, "ver.$$$", 0, SIGHUP, nullptr, false},
    {"FirstFacePass", When::kCreated, "facd.$$$", 0, SIGINT, nullptr, true},
    {"TranslucentMaterial", When::kCreated, "sc.$$$", 0, SIGTERM, nullptr, false},
    {"SurfHalfWritten", When::kGrown, kSurfName, 0.5, SIGHUP, nullptr, false},
    {"SurfNearlyWhole", When::kGrown, kSurfName, 0.95, SIGTERM, nullptr, false},
    {"MaterialLoopOver", When::kRemoved, "mat.$$$", 0, SIGINT, nullptr, false},
    {"SurfComplete", When::kGrown, kSurfName, 1.0, SIGTERM, nullptr, false},
    {"TenthOfTheCalls", When::kCallShare, nullptr, 0.1, SIGHUP, nullptr, false},
    {"ThreeTenthsOfTheCalls", When::kCallShare, nullptr, 0.3, SIGINT, nullptr, false},
    {"SixTenthsOfTheCalls", When::kCallShare, nullptr, 0.6, SIGTERM, nullptr, false},
    {"NineTenthsOfTheCalls", When::kCallShare, nullptr, 0.9, SIGHUP, nullptr, false},
    // A translucency file of an earlier run is no file of this conversion: it stays.
    {"StaleFileOfAnotherRun", When::kCreated, "ver.$$$", 0, SIGINT, "sc.$$$", false},
    // A crash removes nothing, but it must not keep the next conversion from working.
    {"Crash", When::kCreated, "facd.$$$", 0, SIGKILL, nullptr, true},
    {"CrashWithTheSurfFileNearlyWhole", When::kGrown, kSurfName, 0.9, SIGKILL, nullptr, true},
};

// What an interrupted conversion leaves: the model and either nothing else, with the
// interrupt line as the last thing on the console, or the complete SURF file.
void expect_nothing_broken(const Interrupt& m, const Finished& f, const Reference& r) {
  ASSERT_TRUE(WIFSIGNALED(f.status)) << f.output;
  EXPECT_EQ(WTERMSIG(f.status), m.signal);
  std::vector<std::string> left = list_dir(".");
  if (m.stale != nullptr) {
    EXPECT_EQ(read_file(m.stale), kStaleBytes);
    std::erase(left, m.stale);
  }
  if (left == std::vector<std::string>{kModelName}) {
    EXPECT_TRUE(f.output.ends_with(convert::kConversionInterrupted)) << f.output;
  } else {
    EXPECT_EQ(left, (std::vector<std::string>{kModelName, kSurfName}));
    EXPECT_TRUE(read_file(kSurfName) == r.surf) << "the SURF file left is not the model";
    EXPECT_EQ(f.output.find(convert::kConversionInterrupted), std::string::npos);
  }
  EXPECT_EQ(read_file(kModelName), r.model);
}

// After an interrupt or a crash, the next conversion in the directory converts as a solo run.
void expect_next_conversion_works(const Reference& r) {
  test_support::Outcome run = test_support::launch({.dir = ".", .input = "m\ns\ny\nok\nn\n"});
  EXPECT_NE(run.output.find(kCompleted), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(convert::kWaitingForOtherConversion), std::string::npos);
  EXPECT_TRUE(read_file(kSurfName) == r.surf);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{kModelName, kSurfName}));
}

// Patches of this many quads a side: models whose SURF file takes many writes, so that
// its shares are moments of their own.
constexpr int kInterruptedGrid = 100;

TEST(InterruptedConversion, LeavesTheModelAndAtMostTheCompleteSurfFile) {
  const Reference reference = solo_run(hostile::generated_model(4, kInterruptedGrid, 0));
  for (const Interrupt& m : kInterrupts) {
    SCOPED_TRACE(m.name);
    TempDir dir;
    write_file(kModelName, reference.model);
    if (m.stale != nullptr)
      write_file(m.stale, kStaleBytes);
    Converter c = start_converter(dir.path(), kAnswersUpToTheQuestion, true);
    ASSERT_GT(c.pid, 0);
    bool came = hold_at_moment(c, m, reference);
    let_go(c, m.signal);
    Finished f = finish(c);
    ASSERT_TRUE(came) << "the moment never came";
    if (m.signal != SIGKILL) {
      expect_nothing_broken(m, f, reference);
    } else if (file_exists(kSurfName)) {
      EXPECT_TRUE(read_file(kSurfName) == reference.surf) << "a partial SURF file is left";
    }
    if (m.convert_again)
      expect_next_conversion_works(reference);
  }
}

// Any signal that would end the program ends a conversion as an interrupt does, whatever its
// kind: one a user sends, a timer's, a fault's, a real-time one. Those whose default action
// is to go on, and the two the program ignores itself (a reader that went away, a file past
// the size limit, which make the write fail instead), leave it converting.
struct SignalCase {
  const char* name;
  int signal;
  bool ends;
  bool fault = false;  // a fault's signal, which the address sanitizer handles itself
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHandlesFaults = true;
#else
constexpr bool kSanitizerHandlesFaults = false;
#endif

const SignalCase kSignalCases[] = {
    {"Quit", SIGQUIT, true},
    {"User1", SIGUSR1, true},
    {"User2", SIGUSR2, true},
    {"Alarm", SIGALRM, true},
    {"VirtualAlarm", SIGVTALRM, true},
    {"Profiling", SIGPROF, true},
    {"CpuLimit", SIGXCPU, true},
    {"Poll", SIGPOLL, true},
    {"Power", SIGPWR, true},
    {"StackFault", SIGSTKFLT, true},
    {"Abort", SIGABRT, true},
    {"SegmentationFault", SIGSEGV, true, true},
    {"BusError", SIGBUS, true, true},
    {"FloatingPoint", SIGFPE, true, true},
    {"IllegalInstruction", SIGILL, true},
    {"Trap", SIGTRAP, true},
    {"BadSystemCall", SIGSYS, true},
    {"FirstRealTime", SIGRTMIN, true},
    {"LastRealTime", SIGRTMAX, true},
    {"BrokenPipe", SIGPIPE, false},
    {"FileSizeLimit", SIGXFSZ, false},
    {"ChildEnded", SIGCHLD, false},
    {"WindowChanged", SIGWINCH, false},
    {"Urgent", SIGURG, false},
};

TEST(InterruptedConversion, EverySignalThatWouldEndTheProgramCleansUp) {
  const Reference reference = solo_run(hostile::generated_model(4, 20, 0));
  for (const SignalCase& c : kSignalCases) {
    if (c.fault && kSanitizerHandlesFaults)
      continue;  // it reports the fault and ends the program its own way
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(kModelName, reference.model);
    Converter converter = start_converter(dir.path(), kAnswersUpToTheQuestion, true);
    ASSERT_GT(converter.pid, 0);
    // In stage 1, its first work file made.
    ASSERT_TRUE(hold_at(converter, created("tmp.$$$")));
    let_go(converter, c.signal);
    Finished f = finish(converter);
    if (c.ends) {
      EXPECT_TRUE(WIFSIGNALED(f.status) && WTERMSIG(f.status) == c.signal) << f.output;
      EXPECT_TRUE(f.output.ends_with(convert::kConversionInterrupted)) << f.output;
      EXPECT_EQ(list_dir("."), std::vector<std::string>{kModelName});
    } else {
      EXPECT_TRUE(WIFEXITED(f.status)) << f.output;
      EXPECT_NE(f.output.find(kCompleted), std::string::npos) << f.output;
      EXPECT_EQ(list_dir("."), (std::vector<std::string>{kModelName, kSurfName}));
      EXPECT_TRUE(read_file(kSurfName) == reference.surf);
    }
    EXPECT_EQ(read_file(kModelName), reference.model);
  }
}

// Lines that the console still holds when an interrupt comes are written by it before its
// own line, so that nothing printed before the interrupt is lost or comes after it.
TEST(InterruptedConversion, HeldLinesComeBeforeTheInterruptLine) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    signal(SIGTERM, SIG_DFL);
    platform::GuardedFiles files;
    platform::begin_guarded_conversion(files, "\ninterrupted\n");
    platform::console_hold_output();
    for (const char* line : {"\nfirst", "\nsecond", "\nthird"})
      platform::console_print(line);
    raise(SIGTERM);
    _exit(0);
  }
  close(out[1]);
  std::string shown;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    shown.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(shown, "\nfirst\nsecond\nthird\ninterrupted\n");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

// A second interrupt while the first one cleans up ends the program at once. The clean-up
// is held up where it prints its line: the console is a pipe that the test has filled, so
// the program's writes wait. By then its files are already gone.
TEST(InterruptedConversion, SecondInterruptDuringTheCleanUpEndsAtOnce) {
  TempDir dir;
  write_file(kModelName, hostile::generated_model(3, 20, 0));
  int out_pipe[2];
  ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  Converter c = converter_process::start({.dir = dir.path(),
                                          .answers = kAnswersUpToTheQuestion,
                                          .traced = true,
                                          .output_fd = out_pipe[1]});
  ASSERT_GT(c.pid, 0);
  ASSERT_TRUE(hold_at(c, created("tmp.$$$")));
  // The pipe filled through a description of its own, so that the program's stays blocking.
  int filler = open(("/proc/self/fd/" + std::to_string(out_pipe[1])).c_str(),
                    O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  close(out_pipe[1]);
  std::string fill(4096, 'x');
  while (write(filler, fill.data(), fill.size()) > 0) {
  }
  kill(c.pid, SIGTERM);
  ASSERT_TRUE(hold_at(c, converter_process::writing_to(STDOUT_FILENO)));
  EXPECT_EQ(list_dir("."), std::vector<std::string>{kModelName});
  let_go(c, SIGINT);
  Finished f = finish(c);
  EXPECT_TRUE(WIFSIGNALED(f.status) && WTERMSIG(f.status) == SIGINT) << "status " << f.status;
  close(filler);
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = read(out_pipe[0], buf, sizeof buf)) > 0;)
    shown.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  EXPECT_NE(shown.find(dialog::kStartConversion), std::string::npos);
  EXPECT_EQ(shown.find(convert::kConversionInterrupted), std::string::npos);
}

// Converters sharing one directory: started together, or each when the one before has
// begun its stage 1.
struct Sharing {
  const char* name;
  int converters;
  bool staggered;
};

const Sharing kSharings[] = {
    {"TwoTogether", 2, false},
    {"ThreeTogether", 3, false},
    {"TwoStaggered", 2, true},
    {"ThreeStaggered", 3, true},
};

std::string model_name(int i) {
  return "m" + std::to_string(i) + ".mqo";
}

std::string surf_name(int i) {
  return "s" + std::to_string(i) + ".srf";
}

// Holds the lock of the current directory as another conversion would, and lets it go (its
// lock file removed) at release.
class HeldLock {
 public:
  HeldLock() {
    EXPECT_EQ(platform::try_lock_current_directory(lock_), platform::LockAttempt::kTaken);
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void release() { platform::unlock_directory(lock_); }

 private:
  platform::DirectoryLock lock_;
};

// Patches of this many quads a side: conversions of many writes, in which the others' turns
// could come at many points.
constexpr int kSharedGrid = 60;

TEST(SharedDirectory, EachConverterWritesWhatItWritesAlone) {
  std::vector<Reference> solo;
  for (int i = 0; i < 3; ++i)
    solo.push_back(solo_run(hostile::generated_model(1 + i, kSharedGrid, i)));
  for (const Sharing& s : kSharings) {
    SCOPED_TRACE(s.name);
    TempDir dir;
    std::vector<std::string> expected_names;
    for (int i = 0; i < s.converters; ++i) {
      write_file(model_name(i), solo[static_cast<std::size_t>(i)].model);
      expected_names.push_back(model_name(i));
      expected_names.push_back(surf_name(i));
    }
    std::sort(expected_names.begin(), expected_names.end());
    // Converters started together all find the lock held by the test and are held where
    // they say that they wait; let go together once it is free, they compete for it at once.
    std::optional<HeldLock> held;
    if (!s.staggered)
      held.emplace();
    std::vector<Converter> converters;
    for (int i = 0; i < s.converters; ++i) {
      std::string answers = "m" + std::to_string(i) + "\ns" + std::to_string(i) + "\nok\nn\n";
      // Staggered, each new one starts while the one before is held where its stage 1
      // begins (it holds the lock then), and is held in turn where it says that it waits.
      if (s.staggered && i > 0) {
        ASSERT_TRUE(hold_at(converters.back(), printed(kStage1Start)));
      }
      converters.push_back(start_converter(dir.path(), answers, true));
      ASSERT_GT(converters.back().pid, 0);
      if (i > 0 || !s.staggered) {
        EXPECT_TRUE(hold_at(converters.back(), printed(convert::kWaitingForOtherConversion)));
      }
      if (s.staggered && i > 0)
        let_go(converters[converters.size() - 2]);
    }
    held.reset();
    for (Converter& c : converters)
      let_go(c);
    int waited = 0;
    for (int i = 0; i < s.converters; ++i) {
      Finished f = finish(converters[static_cast<std::size_t>(i)]);
      ASSERT_TRUE(WIFEXITED(f.status)) << f.output;
      EXPECT_NE(f.output.find(kCompleted), std::string::npos) << f.output;
      EXPECT_TRUE(read_file(surf_name(i)) == solo[static_cast<std::size_t>(i)].surf)
          << surf_name(i) << " is wrong";
      if (f.output.find(convert::kWaitingForOtherConversion) != std::string::npos)
        ++waited;
    }
    EXPECT_EQ(list_dir("."), expected_names);
    EXPECT_EQ(waited, s.staggered ? s.converters - 1 : s.converters);
  }
}

const std::string kUpToTheWait =
    std::string(dialog::kStartConversion) + convert::kWaitingForOtherConversion;

// While another process holds the directory's lock, a conversion says so once and waits
// before it creates anything; it converts as soon as the lock is free.
TEST(SharedDirectory, ConversionWaitsForTheLockBeforeItCreatesAnything) {
  const std::string model = hostile::generated_model(1, 4, 0);
  const Reference reference = solo_run(model);
  TempDir dir;
  write_file(kModelName, model);
  HeldLock held;
  Converter c = start_converter(dir.path(), "m\ns\nok\nn\n", true);
  EXPECT_TRUE(hold_at(c, printed(kUpToTheWait))) << shown_so_far(c);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{platform::kDirectoryLockName, kModelName}));
  held.release();
  Finished f = finish(c);
  EXPECT_TRUE(WIFEXITED(f.status));
  std::size_t wait_at = f.output.find(convert::kWaitingForOtherConversion);
  EXPECT_EQ(f.output.find(convert::kWaitingForOtherConversion, wait_at + 1), std::string::npos);
  EXPECT_EQ(f.output.find("\n\nStarting conversion stage 1/2"),
            wait_at + std::string(convert::kWaitingForOtherConversion).size());
  EXPECT_TRUE(read_file(kSurfName) == reference.surf);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{kModelName, kSurfName}));
}

// A converter that has finished its conversion and waits at the continue question holds no
// lock: a second one in the directory converts at once.
TEST(SharedDirectory, TheDialogueHoldsNoLock) {
  TempDir dir;
  write_file(kModelName, hostile::generated_model(1, 4, 0));
  Converter first = start_converter(dir.path(), kAnswersUpToTheQuestion, true);
  EXPECT_TRUE(hold_at(first, printed(dialog::kContinueQuestion))) << shown_so_far(first);
  test_support::Outcome second =
      test_support::launch({.dir = dir.path(), .input = "m\nt\nok\nn\n", .timeout_seconds = 20});
  EXPECT_NE(second.output.find(kCompleted), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find(convert::kWaitingForOtherConversion), std::string::npos);
  EXPECT_EQ(read_file("t.srf"), read_file(kSurfName));
  Finished f = finish(first);
  EXPECT_TRUE(WIFEXITED(f.status));
}

// Interrupted while it waits, a conversion has not touched the SURF file it was to
// overwrite.
TEST(SharedDirectory, InterruptWhileWaitingKeepsTheOldSurfFile) {
  TempDir dir;
  write_file(kModelName, hostile::generated_model(1, 4, 0));
  write_file(kSurfName, kStaleBytes);
  HeldLock held;
  Converter c = start_converter(dir.path(), "m\ns\ny\nok\n", true);
  EXPECT_TRUE(hold_at(c, printed(kUpToTheWait))) << shown_so_far(c);
  let_go(c, SIGINT);
  Finished f = finish(c);
  ASSERT_TRUE(WIFSIGNALED(f.status)) << f.output;
  EXPECT_EQ(WTERMSIG(f.status), SIGINT);
  EXPECT_TRUE(f.output.ends_with(kUpToTheWait + convert::kConversionInterrupted)) << f.output;
  EXPECT_EQ(read_file(kSurfName), kStaleBytes);
  // The lock file is the holder's: a conversion that never took the lock leaves it alone.
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{platform::kDirectoryLockName, kModelName, kSurfName}));
}

}  // namespace

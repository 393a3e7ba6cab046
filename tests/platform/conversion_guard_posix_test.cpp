// A conversion guarded against interrupts and against a second conversion in its directory,
// through the real executable on generated models of some megabytes. An interrupt at any
// moment, by any signal that would end the program, leaves the model and at most the
// complete SURF file, and a crash leaves no partial SURF file under its name; converters
// started together in one directory take turns and each writes what it writes alone, and a
// user who may only read the directory cannot hold them back.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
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

using converter_process::Converter;
using converter_process::finish;
using converter_process::Finished;
using converter_process::kPatience;
using converter_process::kPollStep;
using converter_process::shown_so_far;
using converter_process::start_converter;
using converter_process::wait_for_output;

constexpr const char* kModelName = "m.mqo";
constexpr const char* kSurfName = "s.srf";
// Converts m.mqo into s.srf; without the final "n" the program then waits at the continue
// question for as long as its input stays open.
constexpr const char* kAnswersUpToTheQuestion = "m\ns\nok\n";
constexpr const char* kCompleted = "\n\nConversion completed!!";
long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

constexpr std::string_view kSurfStart = "SURF\r\n";

// The SURF file while the converter writes it has no name yet: it is the open file of the
// converter that has no name and begins like a SURF file. Its size, or -1 while there is none.
long unnamed_surf_size(pid_t pid) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  DIR* dir = opendir(fds.c_str());
  if (dir == nullptr)
    return -1;
  long size = -1;
  while (dirent* entry = readdir(dir)) {
    std::string path = fds + entry->d_name;
    struct stat st;
    if (entry->d_name[0] == '.' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_nlink != 0)
      continue;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char start[8] = {};
    bool surf = fd >= 0 &&
                read(fd, start, kSurfStart.size()) == static_cast<ssize_t>(kSurfStart.size()) &&
                kSurfStart == std::string_view(start, kSurfStart.size());
    if (fd >= 0)
      close(fd);
    if (surf)
      size = std::max(size, static_cast<long>(st.st_size));
  }
  closedir(dir);
  return size;
}

// A moment of a conversion, told by the work files on disk or by the time since its start.
enum class When { kExists, kGoneAfterExisting, kSizeAtLeast, kTimeFraction };

struct Moment {
  const char* name;
  When when;
  const char* file;  // the file watched; for kSizeAtLeast tmp.$$$ or the SURF file (which is
                     // watched where it is written, since it has no name before it is whole)
  double amount;     // kSizeAtLeast: part of its full size; kTimeFraction: part of a solo run
  int signal;
  const char* stale;  // a work file left by an earlier run before the conversion starts
  bool convert_again;
};

struct Reference {
  std::string model;
  std::string surf;
  std::chrono::steady_clock::duration duration{};
};

// The solo run of a model in a directory of its own.
Reference solo_run(const std::string& model) {
  Reference r;
  r.model = model;
  TempDir dir;
  write_file(kModelName, model);
  auto start = std::chrono::steady_clock::now();
  test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = "m\ns\nok\nn\n"});
  r.duration = std::chrono::steady_clock::now() - start;
  EXPECT_NE(run.output.find(kCompleted), std::string::npos);
  r.surf = read_file(kSurfName);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{kModelName, kSurfName}));
  return r;
}

long full_size(const Moment& m, const Reference& r) {
  return std::string(m.file) == kSurfName ? static_cast<long>(r.surf.size())
                                          : static_cast<long>(r.model.size());
}

constexpr const char* kStage1Start = "\n\nStarting conversion stage 1/2";

// Waits until the moment has come; false when it has not come in time. Times count from
// the start of stage 1.
bool wait_for(const Moment& m, const Reference& r, const Converter& c) {
  bool seen = false;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  auto start = deadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (start == deadline && shown_so_far(c).find(kStage1Start) != std::string::npos)
      start = std::chrono::steady_clock::now();
    switch (m.when) {
      case When::kExists:
        if (file_exists(m.file))
          return true;
        break;
      case When::kGoneAfterExisting:
        if (seen && !file_exists(m.file))
          return true;
        seen = seen || file_exists(m.file);
        break;
      case When::kSizeAtLeast: {
        // Once whole, the SURF file is under its name.
        long size = file_size(m.file);
        if (std::string(m.file) == kSurfName)
          size = std::max(size, unnamed_surf_size(c.pid));
        if (size >= static_cast<long>(m.amount * static_cast<double>(full_size(m, r))))
          return true;
        break;
      }
      case When::kTimeFraction:
        if (start != deadline && std::chrono::steady_clock::now() - start >= m.amount * r.duration)
          return true;
        break;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  return false;
}

constexpr const char* kStaleBytes = "left by an earlier run";

const Moment kMoments[] = {
    {"FirstWorkFile", When::kExists, "tmp.$$$", 0, SIGINT, nullptr, false},
    {"TabFreeCopyHalfWay", When::kSizeAtLeast, "tmp.$$$", 0.5, SIGTERM, nullptr, false},
    {"VertexLinesBegun", When::kExists, "ver.$$$", 0, SIGHUP, nullptr, false},
    {"MaterialsSplit", When::kExists, "mat.$$$", 0, SIGINT, nullptr, false},
    {"StageOneOver", When::kGoneAfterExisting, "tmp.$$$", 0, SIGTERM, nullptr, false},
    {"VertexPassOver", When::kGoneAfterExisting, "ver.$$$", 0, SIGHUP, nullptr, false},
    {"FirstFacePass", When::kExists, "facd.$$$", 0, SIGINT, nullptr, true},
    {"TranslucentMaterial", When::kExists, "sc.$$$", 0, SIGTERM, nullptr, false},
    {"SurfHalfWritten", When::kSizeAtLeast, kSurfName, 0.5, SIGHUP, nullptr, false},
    {"SurfNearlyWhole", When::kSizeAtLeast, kSurfName, 0.95, SIGTERM, nullptr, false},
    {"MaterialLoopOver", When::kGoneAfterExisting, "mat.$$$", 0, SIGINT, nullptr, false},
    {"SurfComplete", When::kSizeAtLeast, kSurfName, 1.0, SIGTERM, nullptr, false},
    {"TenthOfTheTime", When::kTimeFraction, nullptr, 0.1, SIGHUP, nullptr, false},
    {"ThreeTenthsOfTheTime", When::kTimeFraction, nullptr, 0.3, SIGINT, nullptr, false},
    {"SixTenthsOfTheTime", When::kTimeFraction, nullptr, 0.6, SIGTERM, nullptr, false},
    {"NineTenthsOfTheTime", When::kTimeFraction, nullptr, 0.9, SIGHUP, nullptr, false},
    // A translucency file of an earlier run is no file of this conversion: it stays.
    {"StaleFileOfAnotherRun", When::kExists, "ver.$$$", 0, SIGINT, "sc.$$$", false},
    // A crash removes nothing, but it must not keep the next conversion from working.
    {"Crash", When::kExists, "facd.$$$", 0, SIGKILL, nullptr, true},
    {"CrashWithTheSurfFileNearlyWhole", When::kSizeAtLeast, kSurfName, 0.9, SIGKILL, nullptr, true},
};

// What an interrupted conversion leaves: the model and either nothing else, with the
// interrupt line as the last thing on the console, or the complete SURF file.
void expect_nothing_broken(const Moment& m, const Finished& f, const Reference& r) {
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

// Patches of this many quads a side: the face passes, over in a few milliseconds on a model a
// tenth of the size, then last long enough that a moment within them is not missed by a
// watcher on a loaded machine.
constexpr int kInterruptedGrid = 200;

TEST(InterruptedConversion, LeavesTheModelAndAtMostTheCompleteSurfFile) {
  const Reference reference = solo_run(hostile::generated_model(4, kInterruptedGrid, 0));
  for (const Moment& m : kMoments) {
    SCOPED_TRACE(m.name);
    TempDir dir;
    write_file(kModelName, reference.model);
    if (m.stale != nullptr)
      write_file(m.stale, kStaleBytes);
    Converter c = start_converter(dir.path(), kAnswersUpToTheQuestion);
    ASSERT_GT(c.pid, 0);
    bool came = wait_for(m, reference, c);
    kill(c.pid, m.signal);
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
  const Reference reference = solo_run(hostile::generated_model(4, 100, 0));
  // Stage 1, where a conversion spends nearly all of its time, so that the moment cannot
  // pass unseen on a loaded machine.
  const Moment in_stage1{"TabFreeCopy", When::kExists, "tmp.$$$", 0, 0, nullptr, false};
  for (const SignalCase& c : kSignalCases) {
    if (c.fault && kSanitizerHandlesFaults)
      continue;  // it reports the fault and ends the program its own way
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(kModelName, reference.model);
    Converter converter = start_converter(dir.path(), kAnswersUpToTheQuestion);
    ASSERT_GT(converter.pid, 0);
    ASSERT_TRUE(wait_for(in_stage1, reference, converter));
    kill(converter.pid, c.signal);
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
  // Large enough (about 50 MB) that the tab-free copy, which runs while "tmp.$$$" exists and
  // before the next console line, outlasts the test's filling of the pipe by far.
  const std::string model = hostile::generated_model(3, 400, 0);
  TempDir dir;
  write_file(kModelName, model);
  int in_pipe[2], out_pipe[2];
  ASSERT_EQ(pipe(in_pipe), 0);
  ASSERT_EQ(pipe(out_pipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]})
      close(fd);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      signal(sig, SIG_DFL);
    execl(MQO2SRF_EXE, "mqo2srf", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  const std::string answers = kAnswersUpToTheQuestion;
  ASSERT_EQ(write(in_pipe[1], answers.data(), answers.size()),
            static_cast<ssize_t>(answers.size()));
  // Reads the console until stage 1 has begun, then fills the pipe through a description
  // of its own, so that the program's descriptor stays blocking.
  std::string shown;
  char buf[4096];
  while (shown.find("Creating temporary file") == std::string::npos) {
    ssize_t n = read(out_pipe[0], buf, sizeof buf);
    ASSERT_GT(n, 0) << shown;
    shown.append(buf, static_cast<std::size_t>(n));
  }
  int filler = open(("/proc/self/fd/" + std::to_string(out_pipe[1])).c_str(),
                    O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  close(out_pipe[1]);
  std::string fill(sizeof buf, 'x');
  while (write(filler, fill.data(), fill.size()) > 0) {
  }
  ASSERT_TRUE(file_exists("tmp.$$$"));
  kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (list_dir(".") != std::vector<std::string>{kModelName} &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPollStep);
  EXPECT_EQ(list_dir("."), std::vector<std::string>{kModelName});
  kill(pid, SIGINT);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPollStep);
  if (std::chrono::steady_clock::now() >= deadline) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  close(filler);
  close(in_pipe[1]);
  for (ssize_t n; (n = read(out_pipe[0], buf, sizeof buf)) > 0;)
    shown.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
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

// Waits until the converter has said that its stage 1 begins.
bool wait_for_stage1(const Converter& c) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (shown_so_far(c).find(kStage1Start) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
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

// Patches of this many quads a side make conversions of some tens of milliseconds: long
// enough that a converter seen to begin its stage 1 is still converting when the test holds
// it still, also on a loaded machine.
constexpr int kStaggeredGrid = 200;

TEST(SharedDirectory, EachConverterWritesWhatItWritesAlone) {
  std::vector<Reference> solo;
  for (int i = 0; i < 3; ++i)
    solo.push_back(solo_run(hostile::generated_model(1 + i, kStaggeredGrid, i)));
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
    // Converters started together all find the lock held by the test, so that they meet
    // even though each conversion takes only milliseconds; they then compete for it at once.
    std::optional<HeldLock> held;
    if (!s.staggered)
      held.emplace();
    std::vector<Converter> converters;
    for (int i = 0; i < s.converters; ++i) {
      std::string answers = "m" + std::to_string(i) + "\ns" + std::to_string(i) + "\nok\nn\n";
      if (!s.staggered || i == 0) {
        converters.push_back(start_converter(dir.path(), answers));
        continue;
      }
      // Once the one before has begun its stage 1 (and so holds the lock), the converters
      // so far are held still until the new one says it waits: a conversion of a few
      // milliseconds could end before the new one asks.
      ASSERT_TRUE(wait_for_stage1(converters.back()));
      for (const Converter& c : converters)
        kill(c.pid, SIGSTOP);
      converters.push_back(start_converter(dir.path(), answers));
      EXPECT_TRUE(wait_for_output(converters.back(), convert::kWaitingForOtherConversion));
      for (const Converter& c : converters)
        kill(c.pid, SIGCONT);
    }
    if (held) {
      for (const Converter& c : converters)
        EXPECT_TRUE(wait_for_output(c, convert::kWaitingForOtherConversion));
      held.reset();
    }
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
  Converter c = start_converter(dir.path(), "m\ns\nok\nn\n");
  EXPECT_TRUE(wait_for_output(c, kUpToTheWait)) << shown_so_far(c);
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
  Converter first = start_converter(dir.path(), kAnswersUpToTheQuestion);
  EXPECT_TRUE(wait_for_output(first, dialog::kContinueQuestion)) << shown_so_far(first);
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
  Converter c = start_converter(dir.path(), "m\ns\ny\nok\n");
  EXPECT_TRUE(wait_for_output(c, kUpToTheWait)) << shown_so_far(c);
  kill(c.pid, SIGINT);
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

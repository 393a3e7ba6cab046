// The output file's temporary name on POSIX, with the system showing open files under /proc
// (the file is then made unnamed) and without (it is then made under a temporary name): a
// name as long as a name may be is written and overwritten alike, names planted beforehand
// under the temporary names of earlier versions block nothing, and an interrupt removes the
// temporary file whatever the length of its path. Each run is a child process, which hides
// /proc in a mount namespace of its own where it must (as root; skipped otherwise).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/conversion_guard.h"
#include "platform/output_file.h"
#include "platform/text_file.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using platform::OutputFile;
using platform::Placement;
using platform::Replacing;
using platform::TargetCheck;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kSurfBytes = "SURF\nE\n";
constexpr const char* kOldBytes = "an older SURF file\r\n";
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kDirectoryPartLength = 200;
// Where the program's table of names to remove once held only paths shorter than kPathMax.
constexpr std::size_t kLongestPath = kPathMax - 1;
// What the child's steps give as its exit status.
enum ChildStatus { kDone = 0, kNotCreated, kNotPlaced, kCannotHideProc = 99 };

enum class Proc { kShown, kHidden };

const char* proc_name(Proc proc) {
  return proc == Proc::kShown ? "WithProc" : "WithoutProc";
}

struct ChildEnd {
  pid_t pid = -1;
  int status = 0;  // the wait status
};

// Runs `body` in a child process (with /proc hidden where asked) and waits for its end.
ChildEnd in_child(Proc proc, const std::function<int()>& body) {
  ChildEnd end;
  end.pid = ::fork();
  if (end.pid == 0) {
    if (proc == Proc::kHidden && !test_support::empty_directories({"/proc"}))
      ::_exit(kCannotHideProc);
    ::_exit(body());
  }
  ::waitpid(end.pid, &end.status, 0);
  return end;
}

std::string skip_reason(Proc proc) {
  return proc == Proc::kHidden ? test_support::emptied_directories_unavailable() : "";
}

// Makes the SURF file under `name` (anything there may be replaced) and puts it in place.
int write_surf(const std::string& name) {
  OutputFile out;
  if (out.create({.name = name, .replacing = Replacing::kAnything}) != TargetCheck::kReady)
    return kNotCreated;
  platform::write_text(out.get(), kSurfBytes);
  if (!platform::flush_text_file(out.get()))
    return kNotPlaced;
  return out.place() == Placement::kPlaced ? kDone : kNotPlaced;
}

// The temporary names that earlier versions made, for the process `pid`.
std::vector<std::string> old_temporary_names(const std::string& name, pid_t pid) {
  constexpr int kOldTries = 100;
  std::vector<std::string> names;
  for (int attempt = 0; attempt < kOldTries; ++attempt)
    names.push_back(name + ".tmp-" + std::to_string(pid) + "-" + std::to_string(attempt));
  return names;
}

struct NameCase {
  const char* name;
  std::size_t length;  // of the SURF file's name
  bool existing;       // an older SURF file stands under it
  bool planted;        // files under the temporary names of earlier versions stand beside it
};

// A name case in a process of its own, named after both.
struct NameRun {
  std::string name;
  Proc proc;
  NameCase c;
};

const NameCase kNameCases[] = {
    {.name = "Short", .length = 5, .existing = false, .planted = false},
    {.name = "ShortOverAnOlderFile", .length = 5, .existing = true, .planted = false},
    {.name = "LongestName", .length = kNameMax, .existing = false, .planted = false},
    {.name = "LongestNameOverAnOlderFile", .length = kNameMax, .existing = true, .planted = false},
    {.name = "OldTemporaryNamesPlanted", .length = 5, .existing = true, .planted = true},
};

std::vector<NameRun> name_runs() {
  std::vector<NameRun> runs;
  for (Proc proc : {Proc::kShown, Proc::kHidden})
    for (const NameCase& c : kNameCases)
      runs.push_back({proc_name(proc) + std::string(c.name), proc, c});
  return runs;
}

class OutputFileName : public testing::TestWithParam<NameRun> {};

TEST_P(OutputFileName, IsWrittenAndOverwrittenWhateverStandsBesideIt) {
  const NameRun& r = GetParam();
  std::string why = skip_reason(r.proc);
  if (!why.empty())
    GTEST_SKIP() << "skipped: " << why;
  TempDir dir;
  const std::string name = std::string(r.c.length - 4, 'n') + ".srf";
  if (r.c.existing)
    write_file(name, kOldBytes);
  ChildEnd child = in_child(r.proc, [&] {
    if (r.c.planted) {
      for (const std::string& planted : old_temporary_names(name, ::getpid()))
        write_file(planted, "");
    }
    return write_surf(name);
  });
  std::vector<std::string> expected = {name};
  if (r.c.planted) {
    for (const std::string& planted : old_temporary_names(name, child.pid))
      expected.push_back(planted);
  }
  ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
  EXPECT_EQ(WEXITSTATUS(child.status), kDone);
  EXPECT_EQ(read_file(name), test_support::crlf(kSurfBytes));
  std::vector<std::string> files = list_dir(".");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, OutputFileName, testing::ValuesIn(name_runs()),
                         test_support::CaseName());

// A path of `length` bytes to a SURF file in directories of kDirectoryPartLength bytes each,
// made in the current directory.
std::string long_path(std::size_t length) {
  std::string path;
  const std::string base = "s.srf";
  while (length - path.size() - base.size() > kDirectoryPartLength + 1) {
    path += std::string(kDirectoryPartLength, 'd');
    EXPECT_TRUE(test_support::make_directory(path)) << path.size();
    path += "/";
  }
  std::string last(length - path.size() - base.size() - 1, 'e');
  path += last;
  EXPECT_TRUE(test_support::make_directory(path)) << path.size();
  return path + "/" + base;
}

struct InterruptCase {
  std::string name;  // the process and the path's length
  Proc proc;
  std::size_t path_length;
};

InterruptCase interrupt_case(Proc proc, std::size_t path_length) {
  return {proc_name(proc) + std::to_string(path_length), proc, path_length};
}

const InterruptCase kInterruptCases[] = {
    interrupt_case(Proc::kShown, 5),
    interrupt_case(Proc::kHidden, 5),
    interrupt_case(Proc::kShown, kLongestPath),
    interrupt_case(Proc::kHidden, kLongestPath - 12),
    interrupt_case(Proc::kHidden, kLongestPath),
};

class InterruptedOutputFile : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedOutputFile, LeavesNoTemporaryFileWhateverTheLengthOfItsPath) {
  const InterruptCase& c = GetParam();
  std::string why = skip_reason(c.proc);
  if (!why.empty())
    GTEST_SKIP() << "skipped: " << why;
  TempDir dir;
  const std::string name =
      c.path_length > kDirectoryPartLength ? long_path(c.path_length) : std::string("s.srf");
  ASSERT_EQ(name.size(), c.path_length);
  const std::string directory = name.substr(0, name.rfind('/') + 1);
  std::vector<std::string> before = list_dir(directory.empty() ? "." : directory);
  ChildEnd child = in_child(c.proc, [&] {
    ::signal(SIGTERM, SIG_DFL);
    platform::GuardedFiles files;
    platform::begin_guarded_conversion(files, "");
    OutputFile out;
    if (out.create({.name = name, .replacing = Replacing::kNothing}) != TargetCheck::kReady)
      return static_cast<int>(kNotCreated);
    platform::write_text(out.get(), kSurfBytes);
    static_cast<void>(platform::flush_text_file(out.get()));
    ::raise(SIGTERM);
    return static_cast<int>(kDone);
  });
  ASSERT_TRUE(WIFSIGNALED(child.status)) << "status " << child.status;
  EXPECT_EQ(WTERMSIG(child.status), SIGTERM);
  EXPECT_EQ(list_dir(directory.empty() ? "." : directory), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, InterruptedOutputFile, testing::ValuesIn(kInterruptCases),
                         test_support::CaseName());

}  // namespace

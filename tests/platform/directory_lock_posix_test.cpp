// The lock of the current directory on POSIX, a private lock file that its holder locks and
// removes: what may stand under its name (a file a crash left, a link, a FIFO, a directory),
// a lock held by another open file, and a user who may only read the directory, who can
// neither take the lock nor hold conversions back.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "convert/messages.h"
#include "platform/conversion_guard.h"
#include "surf/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using platform::DirectoryLock;
using platform::kDirectoryLockName;
using platform::LockAttempt;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kVictim = "../victim.txt";
constexpr const char* kVictimBytes = "a file of the user's, outside the directory\n";
constexpr mode_t kPrivate = 0600;
constexpr std::chrono::milliseconds kShortWait{30};

enum class UnderTheName { kNothing, kFileACrashLeft, kLinkToAFile, kFifo, kDirectory };

struct LockCase {
  const char* name;
  UnderTheName under;
  LockAttempt attempt;
};

const LockCase kLockCases[] = {
    {"Nothing", UnderTheName::kNothing, LockAttempt::kTaken},
    {"FileACrashLeft", UnderTheName::kFileACrashLeft, LockAttempt::kTaken},
    {"LinkToAFile", UnderTheName::kLinkToAFile, LockAttempt::kTaken},
    {"Fifo", UnderTheName::kFifo, LockAttempt::kTaken},
    // A directory under the lock's name: the conversion runs without a lock, and the
    // directory stays.
    {"Directory", UnderTheName::kDirectory, LockAttempt::kUnavailable},
};

void put_under_the_name(UnderTheName under) {
  switch (under) {
    case UnderTheName::kNothing:
      break;
    case UnderTheName::kFileACrashLeft:
      write_file(kDirectoryLockName, "");
      ASSERT_EQ(::chmod(kDirectoryLockName, kPrivate), 0);
      break;
    case UnderTheName::kLinkToAFile:
      ASSERT_EQ(::symlink(kVictim, kDirectoryLockName), 0);
      break;
    case UnderTheName::kFifo:
      ASSERT_EQ(::mkfifo(kDirectoryLockName, kPrivate), 0);
      break;
    case UnderTheName::kDirectory:
      ASSERT_TRUE(test_support::make_directory(kDirectoryLockName));
      break;
  }
}

class DirectoryLockFile : public testing::TestWithParam<LockCase> {};

TEST_P(DirectoryLockFile, IsAPrivateFileOfItsHolderAndGoesWithTheLock) {
  const LockCase& c = GetParam();
  TempDir dir;
  ASSERT_TRUE(test_support::make_directory("work"));
  write_file("victim.txt", kVictimBytes);
  ASSERT_EQ(::chdir("work"), 0);
  put_under_the_name(c.under);
  DirectoryLock lock;
  EXPECT_EQ(platform::try_lock_current_directory(lock), c.attempt);
  if (c.attempt == LockAttempt::kTaken) {
    struct stat st;
    ASSERT_EQ(::lstat(kDirectoryLockName, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, kPrivate);
  }
  platform::unlock_directory(lock);
  std::vector<std::string> left;
  if (c.under == UnderTheName::kDirectory)
    left.push_back(kDirectoryLockName);
  EXPECT_EQ(list_dir("."), left);
  EXPECT_EQ(read_file(kVictim), kVictimBytes);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(UnderItsName, DirectoryLockFile, testing::ValuesIn(kLockCases),
                         test_support::CaseName());

// Another open file of the lock file holds the lock as another converter does, with a record
// lock of the whole file: busy, for as long as it is held, and taken once it has been let go
// with its file removed.
TEST(DirectoryLock, BusyWhileAnotherHoldsItAndTakenOnceFree) {
  TempDir dir;
  int holder = ::open(kDirectoryLockName, O_RDWR | O_CREAT | O_CLOEXEC, kPrivate);
  ASSERT_GE(holder, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &whole), 0);
  DirectoryLock lock;
  EXPECT_EQ(platform::try_lock_current_directory(lock), LockAttempt::kBusy);
  EXPECT_EQ(platform::wait_for_directory_lock(lock, kShortWait), LockAttempt::kBusy);
  ::unlink(kDirectoryLockName);
  ::close(holder);
  EXPECT_EQ(platform::wait_for_directory_lock(lock, kShortWait), LockAttempt::kTaken);
  platform::unlock_directory(lock);
  EXPECT_EQ(list_dir("."), std::vector<std::string>{});
}

// The lock of a directory named by its path is that directory's own: its file is made
// there, it keeps out only a second lock of the same directory, and it stays with the
// directory when the directory is renamed meanwhile. A name that is no directory cannot be
// locked.
TEST(DirectoryLock, OfADirectoryGivenByItsPathIsThatDirectorysOwn) {
  TempDir dir;
  for (const char* name : {"a", "b"})
    ASSERT_TRUE(test_support::make_directory(name));
  write_file("f", "");
  const std::string in_a = std::string("a/") + kDirectoryLockName;
  DirectoryLock first, second, other, here;
  ASSERT_EQ(platform::try_lock_directory(first, "a"), LockAttempt::kTaken);
  EXPECT_EQ(list_dir("a"), std::vector<std::string>{kDirectoryLockName});
  const struct {
    DirectoryLock* lock;
    const char* directory;
    LockAttempt attempt;
  } tries[] = {
      {&second, "a/", LockAttempt::kBusy},
      {&second, "./a", LockAttempt::kBusy},
      {&other, "b", LockAttempt::kTaken},
      {&here, "", LockAttempt::kTaken},
  };
  for (const auto& t : tries)
    EXPECT_EQ(platform::try_lock_directory(*t.lock, t.directory), t.attempt) << t.directory;
  EXPECT_EQ(list_dir("b"), std::vector<std::string>{kDirectoryLockName});
  ASSERT_EQ(::rename("a", "c"), 0);
  EXPECT_EQ(platform::wait_for_directory_lock(second, kShortWait), LockAttempt::kBusy);
  platform::unlock_directory(first);
  EXPECT_EQ(platform::wait_for_directory_lock(second, kShortWait), LockAttempt::kTaken);
  EXPECT_EQ(list_dir("c"), std::vector<std::string>{kDirectoryLockName});
  for (DirectoryLock* lock : {&second, &other, &here})
    platform::unlock_directory(*lock);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"b", "c", "f"}));
  EXPECT_EQ(list_dir("b"), std::vector<std::string>{});
  EXPECT_EQ(list_dir("c"), std::vector<std::string>{});
  for (const char* not_a_directory : {"f", "missing", "f/"}) {
    DirectoryLock lock;
    EXPECT_EQ(platform::try_lock_directory(lock, not_a_directory), LockAttempt::kUnavailable)
        << not_a_directory;
    EXPECT_EQ(platform::wait_for_directory_lock(lock, kShortWait), LockAttempt::kUnavailable);
  }
}

// Run as user nobody, who may read the directory but not write it: locks what it can (the
// directory itself, as any reader may) and tries the converter's lock. Reports the attempt
// through `report` and then holds on until it is killed.
[[noreturn]] void hold_what_a_reader_can(int report) {
  constexpr uid_t kNobody = 65534;
  int attempt = -1;
  if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
    int directory = ::open(".", O_RDONLY | O_DIRECTORY);
    ::flock(directory, LOCK_EX);
    DirectoryLock lock;
    attempt = static_cast<int>(platform::try_lock_current_directory(lock));
  }
  if (::write(report, &attempt, sizeof attempt) != sizeof attempt)
    ::_exit(1);
  for (;;)
    ::pause();
}

struct ReaderCase {
  const char* name;
  bool file_a_crash_left;  // the converter's lock file, left by an earlier run
};

const ReaderCase kReaderCases[] = {{"NoLockFile", false}, {"LockFileACrashLeft", true}};

class ReaderOfTheDirectory : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderOfTheDirectory, CannotHoldConversionsBack) {
  std::string why = test_support::unprivileged_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: needs an unprivileged user, but " << why;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  write_file("m.mqo", hostile::kModel);
  if (GetParam().file_a_crash_left) {
    write_file(kDirectoryLockName, "");
    ASSERT_EQ(::chmod(kDirectoryLockName, kPrivate), 0);
  }
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t reader = ::fork();
  if (reader == 0)
    hold_what_a_reader_can(report[1]);
  int attempt = -1;
  ASSERT_EQ(::read(report[0], &attempt, sizeof attempt), static_cast<ssize_t>(sizeof attempt));
  EXPECT_NE(attempt, static_cast<int>(LockAttempt::kTaken));

  test_support::Outcome run = test_support::launch(
      {.dir = dir.path(), .input = hostile::kConvertAnswers, .timeout_seconds = 20});
  ::kill(reader, SIGKILL);
  ::waitpid(reader, nullptr, 0);
  ::close(report[0]);
  ::close(report[1]);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.output.find(convert::kWaitingForOtherConversion), std::string::npos);
  EXPECT_NE(run.output.find(surf::kConversionCompleted), std::string::npos) << run.output;
  EXPECT_EQ(read_file("s.srf"), hostile::kModelSurf);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"m.mqo", "s.srf"}));
}

INSTANTIATE_TEST_SUITE_P(Directories, ReaderOfTheDirectory, testing::ValuesIn(kReaderCases),
                         test_support::CaseName());

}  // namespace

// The guard of a conversion on Windows. The lock of the current directory, a named mutex of
// the directory's identity: held by one thread (as by one converter) at a time, let go when
// its holder ends without letting it go, and one per directory. The console events that end
// a conversion: the clean-up of the console control handler, run in a conversion of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/messages.h"
#include "platform/conversion_guard.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using platform::DirectoryLock;
using platform::LockAttempt;

// Takes the lock of the current directory in a thread of its own, as another converter
// would, and lets it go.
void take_in_other_thread() {
  std::thread other([] {
    DirectoryLock lock;
    EXPECT_EQ(platform::try_lock_current_directory(lock), LockAttempt::kTaken);
    platform::unlock_directory(lock);
  });
  other.join();
}

// As a converter that crashes while it converts.
TEST(DirectoryLockWindows, AHolderThatEndsWithoutLettingGoFreesIt) {
  test_support::TempDir dir;
  DirectoryLock held;
  std::thread holder(
      [&held] { ASSERT_EQ(platform::try_lock_current_directory(held), LockAttempt::kTaken); });
  holder.join();  // the holder ends without letting go: the lock is abandoned

  DirectoryLock mine;
  EXPECT_EQ(platform::try_lock_current_directory(mine), LockAttempt::kTaken);
  platform::unlock_directory(mine);
  platform::unlock_directory(held);
}

TEST(DirectoryLockWindows, BusyWhileHeldElsewhereAndTakenOnceFree) {
  test_support::TempDir dir;
  std::mutex step;
  std::condition_variable changed;
  bool held = false, release = false, released = false;
  std::thread holder([&] {
    DirectoryLock lock;
    ASSERT_EQ(platform::try_lock_current_directory(lock), LockAttempt::kTaken);
    std::unique_lock<std::mutex> hold(step);
    held = true;
    changed.notify_all();
    changed.wait(hold, [&] { return release; });
    platform::unlock_directory(lock);
    released = true;
  });
  {
    std::unique_lock<std::mutex> hold(step);
    changed.wait(hold, [&] { return held; });
  }
  DirectoryLock mine;
  EXPECT_EQ(platform::try_lock_current_directory(mine), LockAttempt::kBusy);
  {
    std::lock_guard<std::mutex> hold(step);
    release = true;
    changed.notify_all();
  }
  EXPECT_EQ(platform::wait_for_directory_lock(mine, std::chrono::minutes(1)), LockAttempt::kTaken);
  holder.join();
  EXPECT_TRUE(released);
  platform::unlock_directory(mine);
  take_in_other_thread();  // free again for everyone
}

TEST(DirectoryLockWindows, EachDirectoryHasItsOwn) {
  test_support::TempDir first;
  DirectoryLock lock;
  ASSERT_EQ(platform::try_lock_current_directory(lock), LockAttempt::kTaken);
  {
    test_support::TempDir second;
    take_in_other_thread();
  }
  platform::unlock_directory(lock);
}

// The exit code of a program that an interrupt ended, as the handler ends it.
constexpr unsigned long kInterruptedExitCode = 0xC000013A;
constexpr int kPatienceSeconds = 120;

// The program of tests/platform/console_event_child_win32.cpp, beside the test program.
std::string console_event_child() {
  char path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string self(path, n);
  return self.substr(0, self.find_last_of("\\/") + 1) + "mqo2srf_console_event_child.exe";
}

struct EventCase {
  const char* name;
  const char* event;   // as the child program takes it
  const char* moment;  // the work file whose appearance it waits for
};

const EventCase kEventCases[] = {
    {"CtrlCWhileTheModelIsCopied", "c", "tmp.$$$"},
    {"CtrlBreakWhileTheFacesAreWritten", "break", "facd.$$$"},
    {"ConsoleClosedWhileTheFacesAreWritten", "close", "facd.$$$"},
};

class ConsoleEvent : public testing::TestWithParam<EventCase> {};

// What an interrupt leaves on Linux too: its line last on the console, the exit code of an
// interrupted program, and the model alone in the directory.
TEST_P(ConsoleEvent, EndsTheConversionWithItsFilesRemoved) {
  const EventCase& c = GetParam();
  test_support::TempDir dir;
  const std::string model = hostile::generated_model(4, 100, 0);
  test_support::write_file("m.mqo", model);
  test_support::Outcome run = test_support::launch({.program = console_event_child(),
                                                    .arguments = {c.event, c.moment},
                                                    .dir = dir.path(),
                                                    .timeout_seconds = kPatienceSeconds});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, kInterruptedExitCode) << run.output;
  EXPECT_TRUE(run.output.ends_with(convert::kConversionInterrupted)) << run.output;
  EXPECT_EQ(test_support::list_dir("."), std::vector<std::string>{"m.mqo"});
  EXPECT_EQ(test_support::read_file("m.mqo"), model);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEvent, testing::ValuesIn(kEventCases),
                         test_support::CaseName());

}  // namespace

// The lock of the current directory on Windows, a named mutex of the directory's identity:
// held by one thread (as by one converter) at a time, let go when its holder ends without
// letting it go, and one per directory.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/conversion_guard.h"
#include "tests/test_support.h"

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

}  // namespace

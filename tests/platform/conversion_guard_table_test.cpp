// The table of files a guarded conversion has created, as the interrupt handler reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/conversion_guard.h"

namespace {

using platform::kRelativeToCurrentDirectory;

constexpr std::intptr_t kSomeDirectory = 7;

// The table an interrupt handler reads: each name once in its directory, whole, as long as it
// fits; a name given up stays in its place, empty.
TEST(GuardedFiles, HoldsEachNameOnceAndRefusesWhatDoesNotFit) {
  platform::GuardedFiles files;
  const std::string longest(platform::kGuardedNameSize - 1, 'n');
  enum class Act { kAdd, kDrop };
  struct Step {
    Act act;
    std::string name;
    std::intptr_t directory;
    bool recorded;  // what kAdd answers
    int count;      // entries afterwards
  };
  const Step steps[] = {
      {Act::kAdd, "tmp.$$$", kRelativeToCurrentDirectory, true, 1},
      {Act::kAdd, "tmp.$$$", kRelativeToCurrentDirectory, true, 1},  // not a second entry
      {Act::kAdd, "s.srf", kRelativeToCurrentDirectory, true, 2},
      {Act::kAdd, "s.srf", kSomeDirectory, true, 3},  // the same name in another directory
      {Act::kAdd, longest, kRelativeToCurrentDirectory, true, 4},
      {Act::kAdd, longest + "n", kRelativeToCurrentDirectory, false, 4},
      {Act::kAdd, std::string("a\0b", 3), kRelativeToCurrentDirectory, false, 4},
      {Act::kAdd, "", kRelativeToCurrentDirectory, false, 4},
      {Act::kDrop, "s.srf", kSomeDirectory, false, 4},
      {Act::kDrop, "not.there", kRelativeToCurrentDirectory, false, 4},
      {Act::kAdd, "s.srf", kSomeDirectory, true, 5},  // given up before: a new entry
  };
  for (const Step& step : steps) {
    if (step.act == Act::kAdd)
      EXPECT_EQ(platform::add_guarded_name(files, step.name, step.directory), step.recorded)
          << step.name;
    else
      platform::drop_guarded_name(files, step.name, step.directory);
    EXPECT_EQ(files.count, step.count) << step.name;
  }
  const struct {
    const char* name;
    std::intptr_t directory;
  } entries[] = {{"tmp.$$$", kRelativeToCurrentDirectory},
                 {"s.srf", kRelativeToCurrentDirectory},
                 {"", kSomeDirectory},
                 {longest.c_str(), kRelativeToCurrentDirectory},
                 {"s.srf", kSomeDirectory}};
  for (int i = 0; i < files.count; ++i) {
    EXPECT_STREQ(files.files[i].name, entries[i].name) << i;
    EXPECT_EQ(files.files[i].directory, entries[i].directory) << i;
  }
  for (int i = files.count; i < platform::kGuardedFileCapacity; ++i)
    EXPECT_TRUE(platform::add_guarded_name(files, "f" + std::to_string(i)));
  EXPECT_FALSE(platform::add_guarded_name(files, "one.more"));
  EXPECT_EQ(files.count, platform::kGuardedFileCapacity);
}

// The lock file's path in a directory as a message names it.
TEST(DirectoryLockPath, FollowsTheDirectoryGiven) {
  const struct {
    const char* directory;
    std::string path;
  } cases[] = {
      {"", platform::kDirectoryLockName},
      {".", platform::kDirectoryLockName},
      {"models", std::string("models/") + platform::kDirectoryLockName},
      {"models/", std::string("models/") + platform::kDirectoryLockName},
      {"/", std::string("/") + platform::kDirectoryLockName},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::directory_lock_path(c.directory), c.path) << c.directory;
}

}  // namespace

// The table of files a guarded conversion has created, as the interrupt handler reads it.
#include <gtest/gtest.h>

#include <string>

#include "platform/conversion_guard.h"

namespace {

// The table an interrupt handler reads: each name once, whole, as long as it fits.
TEST(GuardedFiles, HoldsEachNameOnceAndRefusesWhatDoesNotFit) {
  platform::GuardedFiles files;
  const std::string longest(platform::kGuardedNameSize - 1, 'n');
  struct Step {
    std::string name;
    bool recorded;
    int count;  // entries afterwards
  };
  const Step steps[] = {
      {"tmp.$$$", true, 1},
      {"tmp.$$$", true, 1},  // already there: not a second entry
      {"s.srf", true, 2},
      {longest, true, 3},
      {longest + "n", false, 3},
      {std::string("a\0b", 3), false, 3},
      {"", false, 3},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(platform::add_guarded_name(files, step.name), step.recorded) << step.name;
    EXPECT_EQ(files.count, step.count) << step.name;
  }
  EXPECT_STREQ(files.names[0], "tmp.$$$");
  EXPECT_STREQ(files.names[1], "s.srf");
  EXPECT_EQ(files.names[2], longest);
  for (int i = files.count; i < platform::kGuardedFileCapacity; ++i)
    EXPECT_TRUE(platform::add_guarded_name(files, "f" + std::to_string(i)));
  EXPECT_FALSE(platform::add_guarded_name(files, "one.more"));
  EXPECT_EQ(files.count, platform::kGuardedFileCapacity);
}

}  // namespace

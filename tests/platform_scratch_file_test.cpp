// Scratch files: many open at once, each with its own bytes, none under a name in the
// current directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scratch_file.h"
#include "tests/test_support.h"

namespace {

// More than stage 2 ever holds open (a bucket per pass of a round, and the overflow).
constexpr std::size_t kOpenAtOnce = 200;

TEST(PlatformScratchFile, ManyOpenAtOnceKeepTheirOwnBytes) {
  test_support::TempDir dir;
  std::vector<platform::ScratchFile> files(kOpenAtOnce);
  for (std::size_t i = 0; i < kOpenAtOnce; ++i) {
    ASSERT_TRUE(files[i].open()) << i;
    files[i].write("file " + std::to_string(i) + "\nline two\n");
  }
  EXPECT_TRUE(test_support::list_dir(dir.path()).empty());
  for (std::size_t i = 0; i < kOpenAtOnce; ++i) {
    ASSERT_TRUE(files[i].start_reading()) << i;
    std::string line;
    ASSERT_TRUE(files[i].read_line(line)) << i;
    EXPECT_EQ(line, "file " + std::to_string(i));
    ASSERT_TRUE(files[i].read_line(line)) << i;
    EXPECT_EQ(line, "line two");
    EXPECT_FALSE(files[i].read_line(line)) << i;
  }
}

TEST(PlatformScratchFile, ClearedFileHoldsOnlyWhatIsWrittenAfter) {
  test_support::TempDir dir;
  platform::ScratchFile file;
  ASSERT_TRUE(file.open());
  file.write("a much longer first text\n");
  ASSERT_TRUE(file.start_reading());
  ASSERT_TRUE(file.clear());
  file.write("short\n");
  ASSERT_TRUE(file.start_reading());
  std::string line;
  ASSERT_TRUE(file.read_line(line));
  EXPECT_EQ(line, "short");
  EXPECT_FALSE(file.read_line(line));
}

}  // namespace

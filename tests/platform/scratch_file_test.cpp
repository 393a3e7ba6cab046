// Scratch files: many open at once, each with its own bytes, none under a name in the
// current directory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"
#include "tests/support/test_support.h"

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

// Handed over, the scratch file is read as a text file through its own handle (carriage
// returns dropped, a byte 26 ending the text, the raw bytes as written), across the edges of
// both buffers, and read again from its start; it never had a name in the directory.
TEST(PlatformScratchFile, HandedOverAsATextFileReadThroughItsHandle) {
  test_support::TempDir dir;
  std::string lines;
  for (int i = 0; lines.size() < 2 * platform::kTextFileBufferSize; ++i)
    lines += "V " + std::to_string(i) + "\r\n";
  const std::string stored = lines + "\x1a" + "after";
  std::string text;
  for (char c : lines) {
    if (c != '\r')
      text += c;
  }
  platform::ScratchFile scratch;
  ASSERT_TRUE(scratch.open());
  scratch.write(stored);
  platform::OwnedTextFile file = scratch.hand_over_for_reading();
  ASSERT_TRUE(file);
  EXPECT_FALSE(scratch.is_open());
  EXPECT_TRUE(test_support::list_dir(dir.path()).empty());
  std::string read;
  for (std::string_view block = platform::read_text_block(file.get()); !block.empty();
       block = platform::read_text_block(file.get()))
    read += block;
  EXPECT_EQ(read, text);
  ASSERT_TRUE(platform::read_text_file_again(file.get()));
  std::string raw(stored.size() + 1, '\0');
  EXPECT_EQ(platform::read_raw_bytes(file.get(), raw.data(), raw.size()), stored.size());
  raw.resize(stored.size());
  EXPECT_EQ(raw, stored);
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(platform::ScratchFile().hand_over_for_reading());
}

}  // namespace

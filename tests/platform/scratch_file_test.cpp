// Scratch files: many open at once, each with its own bytes, none under a name in the
// current directory.
#include "platform/scratch_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Written bytes are held while the buffer grows and go to the file a full buffer at a time;
// reading takes the buffer, which takes its full size once a read fills it whole.
TEST(PlatformScratchFile, BufferGrowsAsItFills) {
  test_support::TempDir dir;
  const std::size_t first = platform::kFirstBufferSize;
  const std::size_t full = platform::kScratchBufferSize;
  platform::ScratchFile written_in_pieces;
  ASSERT_TRUE(written_in_pieces.open());
  std::string bytes;
  const std::string piece(1000, 'p');
  char probe[1];
  while (bytes.size() <= first) {
    written_in_pieces.write(piece);
    bytes += piece;
  }
  EXPECT_EQ(written_in_pieces.read_at(0, probe, sizeof probe), 0u);
  while (bytes.size() <= full) {
    written_in_pieces.write(piece);
    bytes += piece;
  }
  std::string on_file(bytes.size(), '\0');
  EXPECT_EQ(written_in_pieces.read_at(0, on_file.data(), on_file.size()), full);
  EXPECT_EQ(on_file.substr(0, full), bytes.substr(0, full));
  ASSERT_TRUE(written_in_pieces.start_reading());
  EXPECT_EQ(written_in_pieces.read_block().size(), full);

  platform::ScratchFile written_at_once;
  ASSERT_TRUE(written_at_once.open());
  std::string all;
  for (int i = 0; all.size() < 4 * full; ++i)
    all += std::to_string(i) + "\n";
  written_at_once.write(all);
  ASSERT_TRUE(written_at_once.start_reading());
  std::vector<std::size_t> sizes;
  std::string read;
  for (std::string_view block = written_at_once.read_block(); !block.empty();
       block = written_at_once.read_block()) {
    sizes.push_back(block.size());
    read += block;
  }
  EXPECT_EQ(read, all);
  ASSERT_GE(sizes.size(), 3u);
  sizes.resize(3);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{first, full, full}));
}

}  // namespace

// srfview: reading a model from its file stops as soon as the rest cannot matter: after the
// first bytes of a file that is no SURF file, and after the round of reading that holds the
// end line of one that is, or the round after it where that one is read beside the next.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "srfview/parse.h"
#include "srfview/system.h"
#include "tests/support/test_support.h"

namespace {

constexpr std::uintmax_t kOneGiB = std::uintmax_t{1} << 30;
constexpr std::size_t kOneMiB = std::size_t{1} << 20;

struct Read {
  srfview::ParseResult result;
  std::size_t bytes = 0;  // handed to the reader
};

Read read_model(const std::string& path) {
  srfview::SurfReader reader;
  Read read;
  std::string error;
  bool ok = srfview::system::read_file(
      path, [&reader] { return reader.space(); },
      [&](std::size_t count) {
        read.bytes += count;
        return reader.took(count);
      },
      error);
  EXPECT_TRUE(ok) << error;
  read.result = reader.finish();
  return read;
}

// A file of 1 GiB, its start written, the rest a hole.
void write_large_file(const std::string& start) {
  test_support::write_file("m.srf", start);
  std::filesystem::resize_file("m.srf", kOneGiB);
}

TEST(Reading, FileThatIsNoSurfFileIsLeftAfterItsFirstBytes) {
  // Zero bytes throughout, with no line feed at all; a picture's header.
  for (const char* start : {"", "\x89PNG\r\n\x1a\n"}) {
    test_support::TempDir dir;
    write_large_file(start);
    Read read = read_model("m.srf");
    EXPECT_FALSE(read.result.ok);
    EXPECT_EQ(srfview::parse_error_line("m.srf", read.result),
              "srfview: m.srf:1: not a SURF file (the first line is not SURF)");
    EXPECT_LE(read.bytes, kOneMiB);
  }
}

// The end line is found in the first round of reading, and none follows.
TEST(Reading, NothingPastTheRoundOfTheEndLineIsRead) {
  test_support::TempDir dir;
  write_large_file(
      "SURF\r\nV 0 0 0 R\r\nV 1 0 0 R\r\nV 0 1 0 R\r\nF\r\nC 1\r\nV 0 1 2\r\nE\r\nE\r\n");
  Read read = read_model("m.srf");
  ASSERT_TRUE(read.result.ok) << srfview::parse_error_line("m.srf", read.result);
  EXPECT_EQ(read.result.model.faces.size(), 1u);
  // A round is read once that much waits after the header's piece, at most a piece more.
  EXPECT_LE(read.bytes, srfview::ReadingPlan{}.round + 2 * kOneMiB);
}

// Lines follow the end line, so that its round is read side by side while the next is taken
// in: the reading stops once that round is read, within the round after it.
TEST(Reading, NothingPastTheRoundAfterThatOfTheEndLineIsRead) {
  test_support::TempDir dir;
  std::string text =
      "SURF\r\nV 0 0 0 R\r\nV 1 0 0 R\r\nV 0 1 0 R\r\nF\r\nC 1\r\nV 0 1 2\r\nE\r\nE\r\n";
  std::string line = "V 0.125 -1.5 2.75 R\r\n";
  while (text.size() < 6 * srfview::ReadingPlan{}.round)
    text += line;
  test_support::write_file("m.srf", text);
  Read read = read_model("m.srf");
  ASSERT_TRUE(read.result.ok) << srfview::parse_error_line("m.srf", read.result);
  EXPECT_EQ(read.result.model.vertices.size(), 3u);
  EXPECT_EQ(read.result.model.faces.size(), 1u);
  EXPECT_LE(read.bytes, 2 * srfview::ReadingPlan{}.round + 2 * kOneMiB);
}

}  // namespace

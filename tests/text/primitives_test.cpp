// text: the chunk read, line counting, the second-field number and the two number
// conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "tests/support/test_support.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr const char* kFixture = "chunks.txt";

struct ChunkCase {
  const char* name;
  std::string bytes;  // the file as stored on disk
  int limit;
  std::vector<std::string> chunks;
};

const std::vector<ChunkCase> kChunkCases = {
    {"HeaderLineInSixes",
     "Metasequoia Document\nFormat Text Ver 1.0\n",
     7,
     {"Metase", "quoia ", "Docume", "nt\n", "Format", " Text ", "Ver 1.", "0\n"}},
    {"CrLfHeaderLineInSixes",
     "Metasequoia Document\r\nEof\r\n",
     7,
     {"Metase", "quoia ", "Docume", "nt\n", "Eof\n"}},
    {"CrLfOneCharacterAtATime", "a\r\nb \r\n\r\n", 2, {"a", "\n", "b", " ", "\n", "\n"}},
    {"LoneCarriageReturnsDropped", "a\rb\r", 7, {"ab"}},
    {"CtrlZEndsTheInput",
     "ab\x1a"
     "cd\n",
     7,
     {"ab"}},
    {"CtrlZEndsSingleCharacterReads",
     "ab\x1a"
     "cd\n",
     2,
     {"a", "b"}},
    {"LastLineWithoutLineFeed", "}\nEof", 7, {"}\n", "Eof"}},
    {"EmptyFile", "", 7, {}},
    {"LongLineInFullChunks",
     std::string(300, 'x') + "\n",
     256,
     {std::string(255, 'x'), std::string(45, 'x') + "\n"}},
    {"LimitAboveTheBufferHeldAtItsSize",
     std::string(300, 'x') + "\n",
     1000,
     {std::string(255, 'x'), std::string(45, 'x') + "\n"}},
    {"LimitBelowTwoHeldAtOneCharacter", "ab", 0, {"a", "b"}},
    {"LineFeedEndsAChunkEarly", "ab\ncd", 256, {"ab\n", "cd"}},
    {"NulBytesAreCharacters", std::string("a\0b\n", 4), 7, {std::string("a\0b\n", 4)}},
};

TEST(TextReadChunk, SplitsFilesIntoTheChunksOfTheLimit) {
  test_support::TempDir dir;
  for (const ChunkCase& c : kChunkCases) {
    SCOPED_TRACE(c.name);
    test_support::write_file(kFixture, c.bytes);
    platform::OwnedTextFile owned_file =
        platform::open_owned_text_file(kFixture, platform::TextMode::kRead);
    platform::TextFile* file = owned_file.get();
    ASSERT_NE(file, nullptr);
    text::ChunkBuffer buffer;
    std::vector<std::string> chunks;
    while (text::read_chunk(buffer, c.limit, file)) {
      EXPECT_EQ(buffer.text[buffer.length], '\0');
      chunks.emplace_back(buffer.view());
    }
    EXPECT_EQ(chunks, c.chunks);
    owned_file.discard();
  }
}

TEST(TextReadChunk, EndOfInputLeavesTheBufferAsItWas) {
  test_support::TempDir dir;
  test_support::write_file(kFixture, "Eof");
  platform::OwnedTextFile owned_file =
      platform::open_owned_text_file(kFixture, platform::TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  ASSERT_NE(file, nullptr);
  text::ChunkBuffer buffer;
  std::memset(buffer.text, '#', sizeof buffer.text);
  ASSERT_TRUE(text::read_chunk(buffer, 7, file));
  text::ChunkBuffer before = buffer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(text::read_chunk(buffer, 7, file));
    EXPECT_EQ(std::memcmp(buffer.text, before.text, sizeof buffer.text), 0);
    EXPECT_EQ(buffer.length, before.length);
  }
  EXPECT_EQ(buffer.view(), "Eof");
  owned_file.discard();
}

TEST(TextReadLine, ReadsWholeLinesOfAnyLength) {
  test_support::TempDir dir;
  const std::string long_line(100000, 'v');
  test_support::write_file(kFixture, long_line + "\r\nEof");
  platform::OwnedTextFile owned_file =
      platform::open_owned_text_file(kFixture, platform::TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  ASSERT_NE(file, nullptr);
  std::string line;
  ASSERT_TRUE(text::read_line(line, file));
  EXPECT_EQ(line, long_line + "\n");
  ASSERT_TRUE(text::read_line(line, file));
  EXPECT_EQ(line, "Eof");
  EXPECT_FALSE(text::read_line(line, file));
  EXPECT_EQ(line, "Eof");
  owned_file.discard();
}

struct LineEndCase {
  const char* text;
  std::int32_t count;
  std::int32_t result;
};

const LineEndCase kLineEndCases[] = {
    {"}\n", 3, 4}, {"Metase", 3, 3}, {"", 3, 3}, {"\n", 0, 1}, {"\n", kMax, kMax},
};

TEST(TextCountLineEnd, AddsOneWhenTheTextHoldsALineFeed) {
  for (const LineEndCase& c : kLineEndCases)
    EXPECT_EQ(text::count_line_end(c.text, c.count), c.result) << c.text << " " << c.count;
  EXPECT_EQ(text::count_line_end(std::string_view("a\nb\n"), 0), 1);
}

struct FieldCase {
  const char* text;
  std::int32_t value;
};

const FieldCase kFieldCases[] = {
    {"al 2 {\n", 2},
    {" 8 {\n", 8},
    {"face 6 {\n", 6},
    {" 8\n", 8},
    {"a  b", 0},
    {"abc", 0},
    {"x\t5 7", 7},
    {"x -5 y", -5},
    {"x {\n", 0},
    {"x 12abc", 12},
    {"x +7 y", 7},
    {"vertex\n9 {", 9},
    {"", 0},
    // A second field longer than the 11 characters a count ever needs.
    {"x 000000000000042 y", 42},
    {"x 2147483647", kMax},
    {"x 2147483648", kMax},
    {"x 99999999999999999999 y", kMax},
    {"x -2147483648", kMin},
    {"x -99999999999999999999", kMin},
};

// The search as it once went through a work file: the text written in text mode, read back
// one character at a time, the second field collected and read as atoi reads it. The text
// search must give the same number for every text.
std::int32_t second_field_through_a_file(std::string_view text) {
  platform::OwnedTextFile owned_out =
      platform::open_owned_text_file(kFixture, platform::TextMode::kWrite);
  platform::TextFile* out = owned_out.get();
  EXPECT_NE(out, nullptr);
  platform::write_text(out, text);
  EXPECT_TRUE(owned_out.close());
  platform::OwnedTextFile owned_in =
      platform::open_owned_text_file(kFixture, platform::TextMode::kRead);
  platform::TextFile* in = owned_in.get();
  EXPECT_NE(in, nullptr);
  int separators = 0;
  std::string collected;
  text::ChunkBuffer chunk;
  while (text::read_chunk(chunk, text::kSingleCharacterLimit, in)) {
    char c = chunk.text[0];
    if (c == ' ' || c == '\n')
      ++separators;
    else if (separators == 1)
      collected.push_back(c);
  }
  owned_in.discard();
  std::remove(kFixture);
  return text::atoi_saturating(collected);
}

TEST(TextSecondFieldNumber, ReadsTheSecondFieldAndTouchesNoFile) {
  test_support::TempDir dir;
  for (const FieldCase& c : kFieldCases) {
    EXPECT_EQ(text::second_field_number(c.text), c.value) << c.text;
    EXPECT_TRUE(test_support::list_dir(dir.path()).empty()) << c.text;
  }
}

// What the file would have changed: carriage returns dropped, a byte 26 ending the text.
const std::vector<std::string> kTextModeFieldTexts = {
    "x 1\r2 y",
    "x\r 12 y",
    "x 3\x1a"
    "4 y",
    "x \x1a 5",
    "\x1a x 6",
    "x \r\n7",
    std::string("x 8\0 9", 7),
    "x\n\r9\n",
    "x \t\v10",
    "x -\r3",
};

TEST(TextSecondFieldNumber, GivesWhatTheWorkFileRoundTripGave) {
  test_support::TempDir dir;
  for (const FieldCase& c : kFieldCases)
    EXPECT_EQ(text::second_field_number(c.text), second_field_through_a_file(c.text)) << c.text;
  for (const std::string& t : kTextModeFieldTexts)
    EXPECT_EQ(text::second_field_number(t), second_field_through_a_file(t)) << t;
  // Random texts over the characters that matter: separators, digits, signs, CR, 26, NUL.
  constexpr char kAlphabet[] = {' ', '\n', '\r', '\x1a', '\0', '\t', '-', '+',
                                '0', '1',  '7',  '9',    'a',  '{',  '\v'};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string t;
    seed = seed * 1103515245u + 12345u;
    int length = static_cast<int>(seed >> 16) % 24;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      t.push_back(kAlphabet[(seed >> 16) % sizeof kAlphabet]);
    }
    ASSERT_EQ(text::second_field_number(t), second_field_through_a_file(t)) << round;
  }
}

struct RoundCase {
  double x;
  std::int32_t result;
};

const RoundCase kRoundCases[] = {
    {0.44, 0},
    {0.45, 1},
    {-0.45, -1},
    {0.5, 1},
    {-0.0, 0},
    {0.0, 0},
    {2.4, 2},
    {2.5, 3},
    {2.44, 2},
    {2.45, 3},
    {-2.44, -2},
    {-2.45, -3},
    {12345.6, 12346},
    {-12345.6, -12346},
    {12345.4, 12345},
    {2147483646.4, 2147483646},
    {2147483647.4, kMax},
    {-2147483648.4, kMin},
    {1e300, kMax},
    {-1e300, kMin},
    {std::numeric_limits<double>::infinity(), kMax},
    {-std::numeric_limits<double>::infinity(), kMin},
    {std::numeric_limits<double>::quiet_NaN(), 0},
};

TEST(TextRoundBiased, AddsFiveNinthsAwayFromZeroAndTruncates) {
  for (const RoundCase& c : kRoundCases)
    EXPECT_EQ(text::round_biased(c.x), c.result) << c.x;
}

struct CoordinateCase {
  double x;
  double result;
};

const CoordinateCase kCoordinateCases[] = {
    {123456, 12.346}, {-123456, -12.346}, {123454, 12.345}, {123455, 12.346},
    {149995, 15.0},   {1000000, 100.0},   {5, 0.001},       {4, 0.0},
    {-5, -0.001},     {0, 0.0},           {-4, 0.0},        {1, 0.0},
};

TEST(TextToSurfCoordinate, TenThousandthsBecomeThreeDecimals) {
  for (const CoordinateCase& c : kCoordinateCases)
    EXPECT_EQ(text::to_surf_coordinate(c.x), c.result) << c.x;
}

}  // namespace

// text: the two lines that open a binary vertex chunk, read a character at a time.
#include "text/binary_chunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using Kind = text::BinaryChunkLine::Kind;

struct LineCase {
  const char* name;
  Kind kind;
  std::string line;  // as the converter sees it, without its line feed
  bool complete;
  std::int64_t vertices = 0;  // when complete
  std::int64_t bytes = 0;     // kVector, when complete
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kMaxBytes = std::to_string(text::kMaxBinaryBytes);

const LineCase kLineCases[] = {
    {"Header", Kind::kHeader, "5 {", true, 5},
    {"HeaderWithBlanksEverywhere", Kind::kHeader, "   12   {   ", true, 12},
    {"HeaderWithoutBlank", Kind::kHeader, "7{", true, 7},
    {"HeaderZero", Kind::kHeader, "0 {", true, 0},
    {"HeaderLargest", Kind::kHeader, "2147483647 {", true, 2147483647},
    {"HeaderTooLarge", Kind::kHeader, "2147483648 {", false},
    {"HeaderWithoutCount", Kind::kHeader, " {", false},
    {"HeaderWithoutOpener", Kind::kHeader, "5", false},
    {"HeaderWithMoreAfterOpener", Kind::kHeader, "5 { x", false},
    {"HeaderWithSignedCount", Kind::kHeader, "+5 {", false},
    {"HeaderWithTwoCounts", Kind::kHeader, "5 6 {", false},
    {"Empty", Kind::kHeader, "", false},
    {"Vector", Kind::kVector, "Vector 5 [60]", true, 5, 60},
    {"VectorIndentedWithBlanksAfter", Kind::kVector, "   Vector  3  [36]  ", true, 3, 36},
    {"VectorWithoutBlanks", Kind::kVector, "Vector2[24]", true, 2, 24},
    {"VectorLargestByteCount", Kind::kVector, "Vector 1 [" + kMaxBytes + "]", true, 1,
     text::kMaxBinaryBytes},
    {"VectorByteCountTooLarge", Kind::kVector, "Vector 1 [" + kMaxBytes + "0]", false},
    {"VectorBlankInsideBrackets", Kind::kVector, "Vector 5 [ 60]", false},
    {"VectorBlankBeforeCloser", Kind::kVector, "Vector 5 [60 ]", false},
    {"VectorWithoutByteCount", Kind::kVector, "Vector 5 []", false},
    {"VectorWithoutBrackets", Kind::kVector, "Vector 5 60", false},
    {"VectorWithoutCloser", Kind::kVector, "Vector 5 [60", false},
    {"VectorWithoutCount", Kind::kVector, "Vector [60]", false},
    {"VectorMisspelt", Kind::kVector, "Vectr 5 [60]", false},
    {"VectorWordCutShort", Kind::kVector, "Vect", false},
    {"VectorWithMoreAfterCloser", Kind::kVector, "Vector 5 [60] 1", false},
};

class OpeningLine : public testing::TestWithParam<LineCase> {};

TEST_P(OpeningLine, IsReadAsTheConverterReadsIt) {
  const LineCase& c = GetParam();
  text::BinaryChunkLine line(c.kind);
  bool taken = true;
  for (char ch : c.line)
    taken = line.take(ch) && taken;
  EXPECT_EQ(line.complete(), c.complete);
  if (c.complete) {
    EXPECT_TRUE(taken);
    EXPECT_EQ(line.vertices(), c.vertices);
    if (c.kind == Kind::kVector) {
      EXPECT_EQ(line.bytes(), c.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, OpeningLine, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Once a character breaks the form, nothing after it mends the line.
TEST(OpeningLine, StaysBrokenAfterTheFirstCharacterThatBreaksIt) {
  text::BinaryChunkLine line(Kind::kHeader);
  EXPECT_TRUE(line.take('5'));
  EXPECT_FALSE(line.take('x'));
  EXPECT_FALSE(line.take(' '));
  EXPECT_FALSE(line.take('{'));
  EXPECT_FALSE(line.complete());
}

}  // namespace

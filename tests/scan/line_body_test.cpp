// The body of a line copied without tabs and carriage returns: every way this CPU has gives the
// bytes the byte-by-byte way gives, at every place a vector's edge can fall.
#include "scan/line_body.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/cases.h"

namespace {

struct Copied {
  std::string out;
  scan::LineBody body;
};

Copied copy(const std::string& in, scan::LineBodyWidth width) {
  std::vector<char> out(in.size() + scan::kLineBodySlack);
  scan::LineBody body = scan::copy_line_body(in, out.data(), width);
  return {std::string(out.data(), body.written), body};
}

struct BodyCase {
  const char* name;
  std::string in;
  std::string out;
  std::size_t taken;
  bool line_end;
};

const std::string k40(40, 'a');

const BodyCase kBodyCases[] = {
    {"Empty", "", "", 0, false},
    {"NoLineFeed", "0.0000 1.0000", "0.0000 1.0000", 13, false},
    {"EndsAtTheLineFeed", "a b\nnext\n", "a b\n", 4, true},
    {"CarriageReturnBeforeTheLineFeed", "4 V(0 1 2 3)\r\n", "4 V(0 1 2 3)\n", 14, true},
    {"TabsAndCarriageReturnsAnywhere", "\ta\tb\r\rc\t\r\n", "abc\n", 10, true},
    {"LineFeedFirst", "\nrest", "\n", 1, true},
    {"OnlyDropped", "\t\r\t\r\t", "", 5, false},
    {"LineFeedAtTheEndOfAVector", std::string(15, 'x') + "\n" + k40, std::string(15, 'x') + "\n",
     16, true},
    {"LineFeedAfterTwoVectors", k40.substr(0, 32) + "\n" + k40, k40.substr(0, 32) + "\n", 33, true},
    {"TabAtEachEdge", k40.substr(0, 15) + "\t" + k40.substr(0, 15) + "\t" + "z\n",
     k40.substr(0, 30) + "z\n", 34, true},
    {"HighBytesPass", "\x81\x9f\xe0\xfc\t\xff\r\n", "\x81\x9f\xe0\xfc\xff\n", 8, true},
    {"ByteTwentySixIsNoneOfThem", std::string("a\x1a b\n"), std::string("a\x1a b\n"), 5, true},
};

class LineBodyCopy : public testing::TestWithParam<BodyCase> {};

TEST_P(LineBodyCopy, EveryWidthGivesTheBytesWithoutTabsAndCarriageReturns) {
  const BodyCase& c = GetParam();
  for (scan::LineBodyWidth width : scan::line_body_widths()) {
    SCOPED_TRACE(static_cast<int>(width));
    Copied copied = copy(c.in, width);
    EXPECT_EQ(copied.out, c.out);
    EXPECT_EQ(copied.body.taken, c.taken);
    EXPECT_EQ(copied.body.line_end, c.line_end);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineBodyCopy, testing::ValuesIn(kBodyCases),
                         test_support::CaseName());

// Texts of every length up to some vectors, of characters a line holds and the three that
// the copy looks at, each at every place.
TEST(LineBodyCopy, RandomTextsGiveTheSameBytesEveryWidth) {
  std::mt19937 rng(20270104);
  const std::string alphabet = "0123456789 .-VM()\t\r\n\t\r";
  for (int round = 0; round < 5000; ++round) {
    std::string in(rng() % 130, ' ');
    for (char& c : in)
      c = alphabet[rng() % alphabet.size()];
    Copied bytes = copy(in, scan::LineBodyWidth::kBytes);
    for (scan::LineBodyWidth width : scan::line_body_widths()) {
      Copied other = copy(in, width);
      ASSERT_EQ(other.out, bytes.out) << round;
      ASSERT_EQ(other.body.taken, bytes.body.taken) << round;
      ASSERT_EQ(other.body.line_end, bytes.body.line_end) << round;
    }
  }
}

}  // namespace

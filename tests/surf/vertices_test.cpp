// The vertex pass of stage 2: lines of "ver.$$$" into SURF vertex lines.
#include <gtest/gtest.h>

#include "tests/support/cases.h"
#include "tests/surf/fixture.h"

namespace {

struct VertexCase {
  const char* name;
  const char* ver;           // "ver.$$$"
  const char* vertex_lines;  // what follows "SURF\n" before the end line
  int converted;
};

const VertexCase kVertexCases[] = {
    {"FourDecimals", "-12.3456 0.0000 100.5000\n", "V -12.346 0.000 100.500 R\n", 1},
    {"HalfGoesAwayFromZero", "-0.0004 0.0005 -0.0005\n", "V 0.000 0.001 -0.001 R\n", 1},
    {"ExactOnTheDigits", "12.3454 12.3455 14.9995\n", "V 12.345 12.346 15.000 R\n", 1},
    {"OtherDecimalCounts", "-100 1.5 15.8250275\n", "V -100.000 1.500 15.825 R\n", 1},
    {"ManyFractionDigits", "0.00049999999999999999 1.23450000000000000001 2\n",
     "V 0.000 1.235 2.000 R\n", 1},
    {"ExponentNotation", "1.5e-003 2E3 -2.5e-3\n", "V 0.002 2000.000 -0.003 R\n", 1},
    {"RunsOfBlanks", "  1.0000   2.0000 3.0000  \n", "V 1.000 2.000 3.000 R\n", 1},
    {"LastLineWithoutLineFeed", "1 2 3\n4 5 6", "V 1.000 2.000 3.000 R\nV 4.000 5.000 6.000 R\n",
     2},
    {"LineWithoutNumberIsNoVertex", "1 2 3\n\n   \n4 5 6\n",
     "V 1.000 2.000 3.000 R\nV 4.000 5.000 6.000 R\n", 2},
    {"TextWithoutDigitsIsZero", "{\n", "V 0.000 R\n", 1},
    {"SaturatesAtThe32BitLimits", "99999999999 -99999999999 1\n",
     "V 2147483.647 -2147483.648 1.000 R\n", 1},
    {"Empty", "", "", 0},
};

class SurfVertices : public testing::TestWithParam<VertexCase> {};

TEST_P(SurfVertices, WritesOneLinePerVertex) {
  const VertexCase& c = GetParam();
  test_support::TempDir dir;
  surf_test::WorkFileTexts w;
  w.ver = c.ver;
  w.mat = surf_test::catch_all_line(0);
  auto run = surf_test::convert(w);
  EXPECT_EQ(run.surf, surf_test::crlf(std::string("SURF\n") + c.vertex_lines + "E"));
  EXPECT_NE(run.console.find("\n\n\nConverting vertexes\nConverted " + std::to_string(c.converted) +
                             " vertexes"),
            std::string::npos)
      << run.console;
  EXPECT_FALSE(test_support::file_exists("ver.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfVertices, testing::ValuesIn(kVertexCases),
                         test_support::CaseName());

}  // namespace

// srfview: reading SURF texts, good and malformed, and the error line each gives.
#include "srfview/parse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The model in one line: vertex and face counts, then per face its colour, "B" when bright,
// "T" and the translucency when listed, its indices, and "skipped" when it is not drawn.
std::string summary(const srfview::Model& model) {
  std::string s =
      "V" + std::to_string(model.vertices.size()) + " F" + std::to_string(model.faces.size());
  for (const srfview::Face& face : model.faces) {
    s += "; C" + std::to_string(face.colour);
    if (face.bright)
      s += " B";
    if (face.translucency != 0)
      s += " T" + std::to_string(face.translucency);
    for (std::uint32_t i = 0; i < face.count; ++i)
      s += (i == 0 ? " " : ",") + std::to_string(model.indices[face.first + i]);
    if (!face.drawn)
      s += " skipped";
  }
  return s;
}

struct GoodCase {
  const char* name;
  std::string text;
  std::string model;     // summary()
  std::string warnings;  // parse_warning_lines() for the file m.srf
};

void PrintTo(const GoodCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kSquareCrLf =
    "SURF\r\nV 0.000 0.000 0.000 R\r\nV 100.000 0.000 0.000 R\r\nV 100.000 100.000 0.000 R\r\n"
    "V 0.000 100.000 0.000 R\r\nF\r\nC 992\r\nV 0 1 2\r\nE\r\nF\r\nC 31\r\nB\r\nV 0 2 3 1\r\n"
    "E\r\n\r\n\r\nZA 1 127\r\n\r\nE";

const GoodCase kGoodCases[] = {
    {"ConverterOutputCrLf", kSquareCrLf, "V4 F2; C992 0,1,2; C31 B T127 0,2,3,1", ""},
    {"LineFeedsOnlyAndNoTranslucency",
     "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 32767\nV 2 1 0\nE\nE\n", "V3 F1; C32767 2,1,0",
     ""},
    {"ExtraBlanksTabsAndEmptyLines",
     "SURF  \n\n  V\t1.5   -2e1  0 R  \nV 0 0 0\nV 0 1 0 \n\n F \n  C   7 \n B\nV  0\t1  2 \n E \n"
     "ZA  0   255 \nE",
     "V3 F1; C7 B T255 0,1,2", ""},
    {"TwoTranslucencyLinesAndAPairForFaceZeroValueZero",
     "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 1\nV 0 1 2\nE\nF\nC 2\nV 0 1 2\nE\n"
     "ZA 1 10\nZA 0 0\nE",
     "V3 F2; C1 0,1,2; C2 T10 0,1,2", ""},
    {"EveryLineAfterTheEndLineIsIgnored", "SURF\nV 0 0 0 R\nE\nnot read at all\n", "V1 F0", ""},
    {"IndicesOutOfRangeSkipTheFaceOnly",
     "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 1\nV 0 1 3\nE\nF\nC 2\nV 0 -1 2\nE\n"
     "F\nC 3\nV 0 1 99999999999999999999\nE\nF\nC 4\nV 2 1 0\nE\nE",
     "V3 F4; C1 0,1,3 skipped; C2 0,4294967295,2 skipped; C3 0,1,4294967295 skipped; C4 2,1,0",
     "srfview: m.srf: warning: 3 face(s) skipped: vertex index out of range\n"},
    {"PairsNamingNoFaceAreSkipped", "SURF\nV 0 0 0 R\nF\nC 5\nV 0 0 0\nE\nZA 0 9 1 100 7 1\nE",
     "V1 F1; C5 T9 0,0,0",
     "srfview: m.srf: warning: 2 translucency pair(s) skipped: face number out of range\n"},
};

class GoodSurf : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodSurf, GivesTheModel) {
  srfview::ParseResult r = srfview::parse_surf(GetParam().text);
  ASSERT_TRUE(r.ok) << srfview::parse_error_line("m.srf", r);
  EXPECT_EQ(summary(r.model), GetParam().model);
  EXPECT_EQ(srfview::parse_warning_lines("m.srf", r), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Parse, GoodSurf, ::testing::ValuesIn(kGoodCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct BadCase {
  const char* name;
  std::string text;
  std::string error;  // the whole error line for the file m.srf
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

const BadCase kBadCases[] = {
    {"EmptyFile", "", "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
    {"OtherHeader", "PNG\nE", "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
    {"HeaderWithMore", "SURF 2\nE",
     "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
    {"VertexWithTwoCoordinates", "SURF\nV 0 0 0 R\nV 1 2 R\nE",
     "srfview: m.srf:3: malformed vertex line (needs three coordinates)"},
    {"VertexWithFourCoordinates", "SURF\r\nV 1 2 3 4 R\r\nE",
     "srfview: m.srf:2: malformed vertex line (needs three coordinates)"},
    {"VertexNotANumber", "SURF\nV 1 x 3 R\nE",
     "srfview: m.srf:2: malformed vertex line (needs three coordinates)"},
    {"VertexInfinite", "SURF\nV 1 inf 3 R\nE",
     "srfview: m.srf:2: malformed vertex line (needs three coordinates)"},
    {"VertexOverflow", "SURF\nV 1 1e999 3 R\nE",
     "srfview: m.srf:2: malformed vertex line (needs three coordinates)"},
    {"ColourAboveFifteenBits", "SURF\nV 0 0 0 R\nF\nC 32768\nV 0 0 0\nE\nE",
     "srfview: m.srf:4: malformed colour line (needs one code from 0 to 32767)"},
    {"ColourNegative", "SURF\nV 0 0 0 R\nF\nC -1\nV 0 0 0\nE\nE",
     "srfview: m.srf:4: malformed colour line (needs one code from 0 to 32767)"},
    {"ColourWithThreeValues", "SURF\nV 0 0 0 R\nF\nC 1 2 3\nV 0 0 0\nE\nE",
     "srfview: m.srf:4: malformed colour line (needs one code from 0 to 32767)"},
    {"TwoColourLines", "SURF\nV 0 0 0 R\nF\nC 1\nC 2\nV 0 0 0\nE\nE",
     "srfview: m.srf:5: second colour line in one face block"},
    {"IndexNotANumber", "SURF\nV 0 0 0 R\nF\nC 1\nV 0 a 0\nE\nE",
     "srfview: m.srf:5: malformed vertex index line (needs decimal indices)"},
    {"IndexLineEmpty", "SURF\nV 0 0 0 R\nF\nC 1\nV\nE\nE",
     "srfview: m.srf:5: malformed vertex index line (needs decimal indices)"},
    {"TwoIndexLines", "SURF\nV 0 0 0 R\nF\nC 1\nV 0 0 0\nV 0 0 0\nE\nE",
     "srfview: m.srf:6: second vertex index line in one face block"},
    {"FaceWithoutColour", "SURF\nV 0 0 0 R\nF\nV 0 0 0\nE\nE",
     "srfview: m.srf:5: face block without a colour line"},
    {"FaceWithoutIndices", "SURF\nV 0 0 0 R\nF\nC 1\nE\nE",
     "srfview: m.srf:5: face block without a vertex index line"},
    {"FaceNotEnded", "SURF\nV 0 0 0 R\nF\nC 1\nV 0 0 0\nF\nC 1\nV 0 0 0\nE\nE",
     "srfview: m.srf:6: face block not ended before the next F"},
    {"UnknownLineInFace", "SURF\nV 0 0 0 R\nF\nC 1\nN 0 0 1\nV 0 0 0\nE\nE",
     "srfview: m.srf:5: unexpected line in a face block"},
    {"ColourOutsideFace", "SURF\nV 0 0 0 R\nC 1\nE",
     "srfview: m.srf:3: colour or bright line outside a face block"},
    {"UnknownLine", "SURF\nV 0 0 0 R\nX 1\nE", "srfview: m.srf:3: unknown line"},
    {"PairWithoutValue", "SURF\nV 0 0 0 R\nZA 0 10 1\nE",
     "srfview: m.srf:3: malformed translucency line (needs pairs of face number and value)"},
    {"PairValueAbove255", "SURF\nV 0 0 0 R\nZA 0 256\nE",
     "srfview: m.srf:3: malformed translucency line (needs pairs of face number and value)"},
    {"PairNegativeFace", "SURF\nV 0 0 0 R\nZA -1 10\nE",
     "srfview: m.srf:3: malformed translucency line (needs pairs of face number and value)"},
    {"TranslucencyLineEmpty", "SURF\nV 0 0 0 R\nZA\nE",
     "srfview: m.srf:3: malformed translucency line (needs pairs of face number and value)"},
    {"EndsInsideFace", "SURF\nV 0 0 0 R\nF\nC 1\n",
     "srfview: m.srf:4: file ends inside a face block"},
    {"EndsWithoutEndLine", "SURF\r\nV 0 0 0 R\r\n",
     "srfview: m.srf:2: file ends without the end line E"},
};

class BadSurf : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSurf, GivesTheErrorLineAndNoModel) {
  srfview::ParseResult r = srfview::parse_surf(GetParam().text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(srfview::parse_error_line("m.srf", r), GetParam().error);
  EXPECT_TRUE(r.model.vertices.empty() && r.model.faces.empty());
}

INSTANTIATE_TEST_SUITE_P(Parse, BadSurf, ::testing::ValuesIn(kBadCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

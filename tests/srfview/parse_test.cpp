// srfview: reading SURF texts, good and malformed, and the error line each gives; the same
// text given in pieces of any size reads alike, and a file that is no SURF file is left
// after its first bytes.
#include "srfview/parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cases.h"

namespace {

// The model in one line: vertex and face counts, then per face its colour, "B" when bright,
// "T" and the translucency when listed, its indices, and "skipped" when it is not drawn.
// A model of one vertex shows its coordinates too.
std::string summary(const srfview::Model& model) {
  std::string s =
      "V" + std::to_string(model.vertices.size()) + " F" + std::to_string(model.faces.size());
  if (model.vertices.size() == 1) {
    char xyz[96];
    const srfview::Vertex& v = model.vertices[0];
    std::snprintf(xyz, sizeof xyz, " (%g, %g, %g)", v.x, v.y, v.z);
    s += xyz;
  }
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
    {"EveryLineAfterTheEndLineIsIgnored", "SURF\nV 0 0 0 R\nE\nnot read at all\n",
     "V1 F0 (0, 0, 0)", ""},
    {"IndicesOutOfRangeSkipTheFaceOnly",
     "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 1\nV 0 1 3\nE\nF\nC 2\nV 0 -1 2\nE\n"
     "F\nC 3\nV 0 1 99999999999999999999\nE\nF\nC 4\nV 2 1 0\nE\nE",
     "V3 F4; C1 0,1,3 skipped; C2 0,4294967295,2 skipped; C3 0,1,4294967295 skipped; C4 2,1,0",
     "srfview: m.srf: warning: 3 face(s) skipped: vertex index out of range\n"},
    {"PairsNamingNoFaceAreSkipped", "SURF\nV 0 0 0 R\nF\nC 5\nV 0 0 0\nE\nZA 0 9 1 100 7 1\nE",
     "V1 F1 (0, 0, 0); C5 T9 0,0,0",
     "srfview: m.srf: warning: 2 translucency pair(s) skipped: face number out of range\n"},
    {"LeadingZerosAreNoDigitsOfTheValue",
     "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 00000000000000000000000031\nV 0 "
     "0000000000000000000000000001 002\nE\nZA 000000000000000000000000000 0255\nE",
     "V3 F1; C31 T255 0,1,2", ""},
    {"PairForAFaceNumberPast64Bits",
     "SURF\nV 0 0 0 R\nF\nC 5\nV 0 0 0\nE\nZA 99999999999999999999999 9\nE",
     "V1 F1 (0, 0, 0); C5 0,0,0",
     "srfview: m.srf: warning: 1 translucency pair(s) skipped: face number out of range\n"},
    // Finite numbers too small for single precision are zero; the smallest subnormal is not.
    {"CoordinatesTooSmallForFloatAreZero",
     "SURF\nV 1e-50 -0.0000000000000000000000000000000000000000000000001 1e-45 R\nE",
     "V1 F0 (0, -0, 1.4013e-45)", ""},
    {"EndLineWithoutLineFeedOrHeaderWithBlanks", "  SURF \t\r\nV 1 2 3\r\n E", "V1 F0 (1, 2, 3)",
     ""},
    // What mqo2srf writes for vertex lines of other than three numbers, face lines without
    // indices and a doubled header line is read as far as it goes.
    {"VertexWithTwoCoordinates", "SURF\nV 0 0 0 R\nV 1 2 R\nE", "V2 F0",
     "srfview: m.srf:3: warning: passed over 1 vertex line(s) without three coordinates (a "
     "missing one read as 0, more left out)\n"},
    {"VertexWithOneCoordinate", "SURF\r\nV -1.5 R\r\nE", "V1 F0 (-1.5, 0, 0)",
     "srfview: m.srf:2: warning: passed over 1 vertex line(s) without three coordinates (a "
     "missing one read as 0, more left out)\n"},
    {"VertexWithFiveCoordinates", "SURF\r\nV 1 2 3 4 5 R\r\nE", "V1 F0 (1, 2, 3)",
     "srfview: m.srf:2: warning: passed over 1 vertex line(s) without three coordinates (a "
     "missing one read as 0, more left out)\n"},
    {"FaceWithoutIndicesKeepsItsNumber",
     "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 1\nV\nE\nF\nC 2\nV 0 1 2\nE\nZA 1 50\nE",
     "V3 F2; C1; C2 T50 0,1,2",
     "srfview: m.srf:7: warning: passed over 1 face block(s) without vertex indices (no face)\n"},
    {"HeaderLineTwice", "SURF\r\nSURF\r\nV 1 2 3 R\r\nE", "V1 F0 (1, 2, 3)",
     "srfview: m.srf:2: warning: passed over 1 SURF line(s) after the first\n"},
    {"EveryKindCountedFromTheFirst",
     "SURF\nV 0 0 0 R\nV 1 R\nSURF\nF\nC 1\nV\nE\nV 2 2 R\nF\nC 1\n V \nE\nSURF\nE",
     "V3 F2; C1; C1",
     "srfview: m.srf:3: warning: passed over 2 vertex line(s) without three coordinates (a "
     "missing one read as 0, more left out), 2 face block(s) without vertex indices (no face), "
     "2 SURF line(s) after the first\n"},
};

class GoodSurf : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodSurf, GivesTheModel) {
  srfview::ParseResult r = srfview::parse_surf(GetParam().text);
  ASSERT_TRUE(r.ok) << srfview::parse_error_line("m.srf", r);
  EXPECT_EQ(summary(r.model), GetParam().model);
  EXPECT_EQ(srfview::parse_warning_lines("m.srf", r), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Parse, GoodSurf, ::testing::ValuesIn(kGoodCases),
                         test_support::CaseName());

const std::string kNotFinite =
    "srfview: m.srf:2: malformed vertex line (a coordinate is not a finite single-precision "
    "number)";

struct BadCase {
  const char* name;
  std::string text;
  std::string error;  // the whole error line for the file m.srf
};

const BadCase kBadCases[] = {
    {"EmptyFile", "", "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
    {"OtherHeader", "PNG\nE", "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
    {"HeaderWithMore", "SURF 2\nE",
     "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
    {"VertexWithoutCoordinates", "SURF\nV 0 0 0 R\nV R\nE",
     "srfview: m.srf:3: malformed vertex line (needs decimal coordinates)"},
    {"VertexLineAlone", "SURF\nV\nE",
     "srfview: m.srf:2: malformed vertex line (needs decimal coordinates)"},
    {"VertexNotANumber", "SURF\nV 1 x 3 R\nE",
     "srfview: m.srf:2: malformed vertex line (needs decimal coordinates)"},
    {"VertexNumberThenLetters", "SURF\nV 1 2.5x 3 R\nE",
     "srfview: m.srf:2: malformed vertex line (needs decimal coordinates)"},
    {"VertexRBeforeTheLast", "SURF\nV 1 2 R 3\nE",
     "srfview: m.srf:2: malformed vertex line (needs decimal coordinates)"},
    {"VertexFourthNotANumber", "SURF\nV 1 2 3 x R\nE",
     "srfview: m.srf:2: malformed vertex line (needs decimal coordinates)"},
    {"VertexFourthNotFinite", "SURF\nV 1 2 3 1e99 R\nE", kNotFinite},
    {"VertexInfinite", "SURF\nV 1 inf 3 R\nE", kNotFinite},
    {"VertexMinusInfinity", "SURF\nV 1 2 -infinity R\nE", kNotFinite},
    {"VertexNotANumberValue", "SURF\nV nan 2 3 R\nE", kNotFinite},
    {"VertexPastSinglePrecision", "SURF\nV 1 1e39 3 R\nE", kNotFinite},
    {"VertexPastDoublePrecision", "SURF\nV 1e308 2 3 R\nE", kNotFinite},
    {"VertexOverflow", "SURF\nV 1 1e999 3 R\nE", kNotFinite},
    {"VertexLongestFloatPlusOne", "SURF\nV 1 3.4028236e38 3 R\nE", kNotFinite},
    {"VertexFourHundredDigits", "SURF\nV 1 " + std::string(400, '9') + " 3 R\nE", kNotFinite},
    {"HeaderLineSplitByBlank", "SU RF\nE",
     "srfview: m.srf:1: not a SURF file (the first line is not SURF)"},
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
    {"IndexLineEmptyThenAnother", "SURF\nV 0 0 0 R\nF\nC 1\nV\nV 0 0 0\nE\nE",
     "srfview: m.srf:6: second vertex index line in one face block"},
    {"HeaderLineInAFaceBlock", "SURF\nV 0 0 0 R\nF\nSURF\nC 1\nV 0 0 0\nE\nE",
     "srfview: m.srf:4: unexpected line in a face block"},
    {"HeaderLineWithMore", "SURF\nSURF 2\nE", "srfview: m.srf:2: unknown line"},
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

INSTANTIATE_TEST_SUITE_P(Parse, BadSurf, ::testing::ValuesIn(kBadCases), test_support::CaseName());

// What a reader gives for a text fed in pieces of `size` bytes (the last one shorter).
std::string read_in_pieces(std::string_view text, std::size_t size,
                           const srfview::ReadingPlan& plan) {
  srfview::SurfReader reader(plan);
  for (std::size_t at = 0; at < text.size(); at += size) {
    if (!reader.feed(text.substr(at, size)))
      break;
  }
  srfview::ParseResult r = reader.finish();
  return r.ok ? summary(r.model) + " | " + srfview::parse_warning_lines("m.srf", r)
              : srfview::parse_error_line("m.srf", r);
}

// One text to read in pieces and plans.
struct ReadCase {
  std::string name;
  std::string text;
};

// Every good and bad text above, and the same bad texts after many face blocks (so that
// faults come late, past many cuts).
std::vector<ReadCase> texts_to_read() {
  std::string blocks;
  for (int i = 0; i < 40; ++i)
    blocks += "F\nC " + std::to_string(i) + "\n" + (i % 3 == 0 ? "B\n" : "") + "V 0 0 0\nE\n";
  std::vector<ReadCase> texts;
  for (const GoodCase& c : kGoodCases)
    texts.push_back({std::string("Good") + c.name, c.text});
  for (const BadCase& c : kBadCases) {
    texts.push_back({std::string("Bad") + c.name, c.text});
    std::size_t header_end = c.text.find('\n');
    if (header_end != std::string::npos && c.text.compare(0, 4, "SURF") == 0)
      texts.push_back({std::string("BadAfterBlocks") + c.name,
                       "SURF\nV 0 0 0 R\n" + blocks + "ZA 1 2\n" + c.text.substr(header_end + 1)});
  }
  return texts;
}

class AnyPieces : public ::testing::TestWithParam<ReadCase> {};

// Lines split anywhere (inside a number, between CR and LF, inside the header), and read in
// rounds of parts side by side, cut inside face blocks and between them, read as the whole
// text read in order.
TEST_P(AnyPieces, AndAnyPlanReadAsTheWholeTextInOrder) {
  const srfview::ReadingPlan plans[] = {{},         {1, 3, 0},  {7, 2, 0},
                                        {16, 5, 0}, {64, 4, 1}, {100, 16, 0}};
  const std::string& text = GetParam().text;
  std::string whole = read_in_pieces(text, text.size() + 1, srfview::kInOrder);
  for (const srfview::ReadingPlan& plan : plans) {
    for (std::size_t size : {1u, 3u, 8u, 1000u})
      EXPECT_EQ(read_in_pieces(text, size, plan), whole)
          << "pieces of " << size << ", rounds of " << plan.round << " in " << plan.parts
          << " parts";
  }
}

INSTANTIATE_TEST_SUITE_P(Parse, AnyPieces, ::testing::ValuesIn(texts_to_read()),
                         test_support::CaseName());

// A model of many vertices and face blocks, large enough to be read in parts side by side
// with the reader's own plan, with a fault put in at `fault_at` (a share of its lines) when
// `fault` is not empty.
std::string large_model(const std::string& fault, double fault_at) {
  constexpr int kSide = 160;
  std::vector<std::string> lines{"SURF"};
  for (int i = 0; i < kSide * kSide; ++i)
    lines.push_back("V " + std::to_string(i % kSide) + ".250 " + std::to_string(i / kSide) +
                    ".500 -1.125 R");
  for (int i = 0; i + kSide + 1 < kSide * kSide; ++i) {
    lines.push_back("F");
    lines.push_back("C " + std::to_string(i % 32768));
    if (i % 7 == 0)
      lines.push_back("B");
    lines.push_back("V " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                    std::to_string(i + kSide + 1) + " " + std::to_string(i + kSide));
    lines.push_back("E");
  }
  lines.push_back("ZA 3 100 5 200");
  lines.push_back("E");
  if (!fault.empty())
    lines.insert(lines.begin() + static_cast<long>(fault_at * static_cast<double>(lines.size())),
                 fault);
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// The reader's own plan, with pieces as the file gives them, reads a large model as the
// plain reading in order does, faults and their line numbers too.
TEST(Parse, LargeModelReadsAsInOrder) {
  const std::pair<const char*, double> faults[] = {
      {"", 0}, {"V 1 x 3 R", 0.1}, {"V 1 2 3 R", 0.5}, {"F", 0.7}, {"C 1", 0.9}, {"X", 0.999}};
  for (auto [fault, at] : faults) {
    std::string text = large_model(fault, at);
    ASSERT_GT(text.size(), srfview::ReadingPlan{}.side_by_side_from * 4);
    std::string in_order = read_in_pieces(text, text.size(), srfview::kInOrder);
    EXPECT_EQ(read_in_pieces(text, std::size_t{1} << 20, {}), in_order) << fault;
    EXPECT_EQ(read_in_pieces(text, 4096, {.round = std::size_t{1} << 16, .side_by_side_from = 0}),
              in_order)
        << fault;
  }
}

struct FirstPieceCase {
  const char* name;
  std::string piece;
  bool wants_more;  // what feed() answers
};

// The first piece of a file decides as soon as it can whether the file is worth reading on.
const FirstPieceCase kFirstPieceCases[] = {
    {"PictureFile", "\x89PNG\r\n\x1a\n", false},
    {"NulBytesWithoutLineFeed", std::string(4096, '\0'), false},
    {"OtherWordStillOpen", "SURFACE", false},
    {"WordAfterTheHeader", "SURF 2", false},
    {"BlanksThenOtherWord", "   X", false},
    {"BeginningOfTheHeader", "SU", true},
    {"BlanksOnly", " \t ", true},
    {"HeaderWithoutLineFeed", "SURF", true},
    {"HeaderAndBlanksWithoutLineFeed", "SURF \r", true},
    {"HeaderLine", "SURF\r\n", true},
    {"HeaderThenEndLine", "SURF\nE\n", false},
};

class FirstPiece : public ::testing::TestWithParam<FirstPieceCase> {};

TEST_P(FirstPiece, DecidesWhetherToReadOn) {
  srfview::SurfReader reader(srfview::kInOrder);
  EXPECT_EQ(reader.feed(GetParam().piece), GetParam().wants_more);
  // Reading in rounds decides alike on the first line; only the end line waits for a round.
  if (GetParam().name != std::string("HeaderThenEndLine")) {
    EXPECT_EQ(srfview::SurfReader().feed(GetParam().piece), GetParam().wants_more);
  }
  srfview::ParseResult r = reader.finish();
  if (!GetParam().wants_more && !r.ok) {
    EXPECT_EQ(srfview::parse_error_line("m.srf", r),
              "srfview: m.srf:1: not a SURF file (the first line is not SURF)");
  }
}

INSTANTIATE_TEST_SUITE_P(Parse, FirstPiece, ::testing::ValuesIn(kFirstPieceCases),
                         test_support::CaseName());

// Nothing after the end line is looked at: the reader asks for no more, and what follows
// is not read even when it would be a fault.
TEST(Parse, NothingPastTheEndLineIsRead) {
  srfview::SurfReader reader(srfview::kInOrder);
  EXPECT_FALSE(reader.feed("SURF\nV 0 0 0 R\nE\nnot SURF at all\n"));
  EXPECT_FALSE(reader.feed("more\n"));
  srfview::ParseResult r = reader.finish();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(summary(r.model), "V1 F0 (0, 0, 0)");
}

// Vertex indices and colour codes of every length, leading zeros among them, in face blocks
// of the form mqo2srf writes (read at once, several digits together) read as the same blocks
// with two blanks between their fields (read field by field), the last block right at the
// end of the text.
TEST(Parse, IndicesAndColoursReadAsFieldByField) {
  constexpr int kBlocks = 3000;
  std::mt19937 random(9);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 10), zeros(0, 3), corners(1, 6);
  std::uniform_int_distribution<int> colour_code(0, 32767), shift(0, 14);
  auto leading_zeros = [&] {
    return std::string(static_cast<std::size_t>(zeros(random) == 0 ? zeros(random) : 0), '0');
  };
  auto index = [&] {
    std::string n = leading_zeros();
    for (int k = length(random); k > 0; --k)
      n += static_cast<char>('0' + digit(random));
    return n;
  };
  // Codes of one to five digits, every one within the range of colour codes.
  auto colour = [&] {
    return leading_zeros() + std::to_string(colour_code(random) >> shift(random));
  };
  std::string plain = "SURF\nV 0 0 0 R\n", spaced = plain;
  for (int i = 0; i < kBlocks; ++i) {
    std::string code = colour(), indices;
    for (int k = corners(random); k > 0; --k)
      indices += " " + index();
    plain += "F\nC " + code + "\nV" + indices + "\nE\n";
    std::string wide;
    for (char c : indices)
      wide += c == ' ' ? std::string("  ") : std::string(1, c);
    spaced += "F\nC  " + code + "\nV" + wide + "\nE\n";
  }
  auto read = [](const std::string& text) {
    std::string whole = read_in_pieces(text, text.size(), srfview::kInOrder);
    EXPECT_EQ(read_in_pieces(text, 7, {.round = 4096, .parts = 3, .side_by_side_from = 0}), whole);
    return whole;
  };
  std::string whole = read(plain + "E");
  EXPECT_EQ(whole.rfind("V1 F" + std::to_string(kBlocks) + " (0, 0, 0); ", 0), 0u)
      << whole.substr(0, 80);
  EXPECT_EQ(whole, read(spaced + "E"));
  // Without the end line the last block ends the text: a fault, found alike.
  EXPECT_EQ(read(plain), read(spaced));
}

// Coordinates of every form, those mqo2srf writes among them, read as std::from_chars reads
// them, bit for bit.
TEST(Parse, CoordinatesReadAsTheNearestFloat) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digit(0, 9), whole_digits(0, 10), fraction_digits(0, 12),
      form(0, 9);
  std::vector<std::string> numbers;
  for (int i = 0; i < 30000; ++i) {
    std::string n = form(random) < 5 ? "-" : "";
    int whole = std::max(1, whole_digits(random));
    for (int k = 0; k < whole; ++k)
      n += static_cast<char>('0' + digit(random));
    int fraction = fraction_digits(random);
    if (fraction > 0 || form(random) == 0) {
      n += '.';
      for (int k = 0; k < std::max(1, fraction); ++k)
        n += static_cast<char>('0' + digit(random));
    }
    if (form(random) == 0)
      n += "e" + std::to_string(digit(random) - 5);
    numbers.push_back(n);
  }
  // Halfway cases and the edges of the exact range.
  for (const char* n : {"16777215", "16777216", "16777217", "1677721.5", "0.1", "0.3",
                        "2147483.647", "-2147483.648", "0.0000000001", "9999999.999"})
    numbers.emplace_back(n);
  while (numbers.size() % 3 != 0)
    numbers.emplace_back("0");
  std::string text = "SURF\n";
  for (std::size_t i = 0; i < numbers.size(); i += 3)
    text += "V " + numbers[i] + " " + numbers[i + 1] + "\t" + numbers[i + 2] + " R\n";
  srfview::ParseResult r = srfview::parse_surf(text + "E");
  ASSERT_TRUE(r.ok) << srfview::parse_error_line("m.srf", r);
  ASSERT_EQ(r.model.vertices.size() * 3, numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    float expected = 0;
    std::from_chars(numbers[i].data(), numbers[i].data() + numbers[i].size(), expected);
    const srfview::Vertex& v = r.model.vertices[i / 3];
    float got = i % 3 == 0 ? v.x : i % 3 == 1 ? v.y : v.z;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
        << numbers[i];
  }
}

}  // namespace

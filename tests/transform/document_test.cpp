// The model transform on whole documents: what passes through untouched, what is left out,
// mirrors that stay as stored and why, the notices and the line map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/transform/support.h"
#include "transform/line_reader.h"
#include "transform/mirror.h"

namespace {

using transform::Options;
using transform_support::run_transform;

const Options kEveryOption = {.freeze_mirror = true, .skip_hidden = true};

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

constexpr const char* kHeader = "Metasequoia Document\nFormat Text Ver 1.0\n\n";

std::string triangle_object(const std::string& name, const std::string& attributes) {
  return "Object \"" + name + "\" {\n" + attributes +
         "\tvertex 3 {\n\t\t1.0000 0.0000 0.0000\n\t\t0.0000 1.0000 0.0000\n"
         "\t\t0.0000 0.0000 1.0000\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n";
}

// Three binary vertices whose bytes would mean something to the transform if it read them
// as lines.
const std::string kTrickyRaw =
    std::string("\r\n}\nObject \"x\" {\n\tvisible 0\n}\n\x1a") + std::string(5, '\0');
const std::string kTrickyBinaryChunk = "\tBVertex 3 {\n\t\tVector 3 [" +
                                       std::to_string(kTrickyRaw.size()) + "]\n" + kTrickyRaw +
                                       "\r\n\t}\n";

struct PassCase {
  const char* name;
  std::string document;
  std::size_t notices_without_options = 0;
};

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

const PassCase kPassCases[] = {
    {"Empty", ""},
    {"EofWithoutLineFeed", std::string(kHeader) + triangle_object("a", "") + "Eof"},
    {"CrLf",
     test_support::crlf(std::string(kHeader) + triangle_object("a", "\tvisible 15\n") + "Eof\n")},
    // After a byte 26 the converter reads nothing: a hidden mirrored object there is no
    // object, and the bytes stay as they are.
    {"AfterEndOfText", std::string(kHeader) + triangle_object("a", "") + "Eof\n\x1a\n" +
                           triangle_object("h", "\tvisible 0\n\tmirror 1\n")},
    {"EndOfTextInsideMirroredObject",
     std::string(kHeader) + "Object \"m\" {\n\tmirror 1\n\tvertex 3 {\n\t\t1.0 0.0 0.0\n\x1a"
                            "\t\t0.0 1.0 0.0\n\t}\n}\nEof\n",
     1},
    // A frozen mirror with nothing to copy keeps its header lines as they stand.
    {"MirroredEmptyChunks",
     std::string(kHeader) + "Object \"m\" {\n\tmirror 1\n\tvertex 0 { \n\t}\n"
                            "\tface 0\n\t}\n}\nObject \"b\" {\n\tmirror 2\n\tBVertex 0  {\n"
                            "\t\tVector 0 [0]\n\n\t}\n}\nEof\n",
     2},
    // Raw binary bytes are never read as lines.
    {"BinaryVerticesHoldingLines", std::string(kHeader) + "Object \"b\" {\n" + kTrickyBinaryChunk +
                                       "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n"},
    {"LinesLongerThanHeld", std::string(kHeader) + "Thumbnail 1 1 {\n" +
                                std::string(3 * transform::kLineCapacity + 5, 'f') + "\n}\n" +
                                triangle_object("a", "") + "Eof\n" +
                                std::string(transform::kLineCapacity + 1, 'x')},
};

class PassThrough : public testing::TestWithParam<PassCase> {};

// Nothing to change gives the document back byte for byte, with every line its own.
TEST_P(PassThrough, GivesTheDocumentBack) {
  const std::string& document = GetParam().document;
  for (const Options& options : {Options{}, kEveryOption}) {
    auto t = run_transform(document, options);
    ASSERT_TRUE(t.result.ok);
    EXPECT_FALSE(t.result.changed);
    EXPECT_EQ(t.bytes, document);
    EXPECT_EQ(t.result.notices.size(),
              options.freeze_mirror ? 0 : GetParam().notices_without_options)
        << transform::format_notices("m", t.result.notices);
    const transform::LineMap& map = t.result.line_map;
    ASSERT_EQ(map.lines(), static_cast<std::int64_t>(lines_of(document).size()));
    for (std::int64_t line = 1; line <= map.lines(); ++line)
      ASSERT_EQ(map.user_line(line), line);
    EXPECT_EQ(map.user_line(map.lines() + 1), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, PassThrough, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(TransformNotices, WithoutOptionsTheDocumentIsKeptAndEachLackIsNamed) {
  std::string document = std::string(kHeader) +
                         triangle_object("all",
                                         "\tpatch 3\n\tvisible 0\n\tmirror 2\n"
                                         "\tmirror_axis 5\n") +
                         triangle_object("default axis", "\tmirror 1\n") +
                         triangle_object("no axis", "\tmirror 1\n\tmirror_axis 0\n") +
                         triangle_object("shown", "\tvisible 15\n\tpatch 0\n\tmirror 0\n") +
                         "Eof\n";
  auto t = run_transform(document, Options{});
  EXPECT_EQ(t.bytes, document);
  EXPECT_FALSE(t.result.changed);
  EXPECT_EQ(transform::format_notices("my model.mqo", t.result.notices),
            "mqo2srf: my model.mqo:5: warning: object \"all\" is subdivided (patch 3); only its "
            "control cage is converted, not the smooth surface\n"
            "mqo2srf: my model.mqo:6: warning: object \"all\" is hidden; it is converted like a "
            "visible one; --skip-hidden leaves it out\n"
            "mqo2srf: my model.mqo:7: warning: object \"all\" is mirrored (X, Z); only its "
            "stored half is converted; --freeze-mirror converts the whole\n"
            "mqo2srf: my model.mqo:19: warning: object \"default axis\" is mirrored (X); only "
            "its stored half is converted; --freeze-mirror converts the whole\n");
}

struct KeptCase {
  const char* name;
  std::string object;  // the mirrored object's lines
  const char* reason;  // what the notice gives for it
};

void PrintTo(const KeptCase& c, std::ostream* os) {
  *os << c.name;
}

const char* const kFrameReason = "its rotation, translation or local frame moves the mirror planes";
const char* const kVertexReason = "its vertex chunk holds a line that is not three numbers";

const KeptCase kKeptCases[] = {
    {"Rotated", triangle_object("m", "\tmirror 1\n\tmirror_axis 1\n\trotation 0 90 0\n"),
     kFrameReason},
    {"Moved", triangle_object("m", "\ttranslation 0 0 1.5\n\tmirror 1\n\tmirror_axis 1\n"),
     kFrameReason},
    {"UnreadableTranslation",
     triangle_object("m", "\ttranslation 0 0\n\tmirror 1\n\tmirror_axis 1\n"), kFrameReason},
    {"LocalFrame", triangle_object("m", "\tlocal 1\n\tmirror 1\n\tmirror_axis 1\n"), kFrameReason},
    {"UnknownMode", triangle_object("m", "\tmirror 3\n\tmirror_axis 1\n"),
     "its mirror mode 3 is neither 1 (separate) nor 2 (connected)"},
    {"TwoNumbers",
     "Object \"m\" {\n\tmirror 1\n\tvertex 2 {\n\t\t1.0 2.0 3.0\n\t\t1.0 2.0\n\t}\n"
     "\tface 1 {\n\t\t2 V(0 1)\n\t}\n}\n",
     kVertexReason},
    {"NotANumber", "Object \"m\" {\n\tmirror 1\n\tvertex 1 {\n\t\t1.0 nan 3.0\n\t}\n}\n",
     kVertexReason},
    {"VertexLineLongerThanHeld",
     "Object \"m\" {\n\tmirror 1\n\tvertex 1 {\n\t\t1.0 2.0 3.0" +
         std::string(transform::kLineCapacity, ' ') + "\n\t}\n}\n",
     kVertexReason},
    {"BinaryCountsDisagree",
     "Object \"m\" {\n\tmirror 1\n\tBVertex 2 {\n\t\tVector 1 [12]\n" + std::string(12, '\0') +
         "\n\t}\n}\n",
     "its binary vertex chunk cannot be read"},
    {"BinaryWithoutCloser",
     "Object \"m\" {\n\tmirror 1\n\tBVertex 1 {\n\t\tVector 1 [12]\n" + std::string(12, '\0') +
         "\n\tface 0 {\n\t}\n}\n",
     "its binary vertex chunk cannot be read"},
};

class MirrorKept : public testing::TestWithParam<KeptCase> {};

// A mirror that cannot be frozen for sure is converted as stored, and the notice says why.
TEST_P(MirrorKept, AsStoredWithTheReason) {
  const KeptCase& c = GetParam();
  std::string document = std::string(kHeader) + c.object + "Eof\n";
  auto t = run_transform(document, transform_support::freeze());
  ASSERT_TRUE(t.result.ok);
  EXPECT_EQ(t.bytes, document);
  EXPECT_FALSE(t.result.changed);
  ASSERT_EQ(t.result.notices.size(), 1u);
  const transform::Notice& notice = t.result.notices[0];
  EXPECT_EQ(transform::format_notice("m.mqo", notice),
            "mqo2srf: m.mqo:" + std::to_string(notice.line) +
                ": warning: object \"m\" is mirrored (X); only its stored half is converted; " +
                c.reason);
  // The notice names the mirror line.
  std::int64_t mirror_line = 1;
  for (char ch : document.substr(0, document.find("\tmirror ") + 1))
    mirror_line += ch == '\n';
  EXPECT_EQ(notice.line, mirror_line);
}

INSTANTIATE_TEST_SUITE_P(Objects, MirrorKept, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<KeptCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// ---- hidden objects left out ----

struct SkipCase {
  const char* name;
  std::string document;
  std::string expected;  // the transformed document
};

void PrintTo(const SkipCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kHiddenWithEverything =
    "Object \"hidden\" {\n\tdepth 0\n\tvisible 0\n\tmirror 1\n\tpatch 3\n" + kTrickyBinaryChunk +
    "\tvertexattr {\n\t\tuid {\n\t\t\t1\n\t\t}\n\t}\n"
    "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n";
const std::string kHiddenText = triangle_object("hidden", "\tvisible 0\n\tmirror 1\n");

const SkipCase kSkipCases[] = {
    {"BetweenTwoObjects",
     std::string(kHeader) + triangle_object("a", "") + kHiddenWithEverything +
         triangle_object("b", "\tvisible 15\n") + "Eof\n",
     std::string(kHeader) + triangle_object("a", "") + triangle_object("b", "\tvisible 15\n") +
         "Eof\n"},
    {"NeverClosed",
     std::string(kHeader) + triangle_object("a", "") +
         "Object \"h\" {\n\tvisible 0\n\tvertex 1 {\n\t\t1.0 2.0 3.0\n\t}\nEof\n",
     std::string(kHeader) + triangle_object("a", "") + "Eof\n"},
    {"FollowedByAnObjectLine",
     std::string(kHeader) + "Object \"h\" {\n\tvisible 0\n" + triangle_object("a", "") + "Eof\n",
     std::string(kHeader) + triangle_object("a", "") + "Eof\n"},
    {"CrLf",
     test_support::crlf(std::string(kHeader) + kHiddenText + triangle_object("a", "") + "Eof\n"),
     test_support::crlf(std::string(kHeader) + triangle_object("a", "") + "Eof\n")},
};

class SkipHidden : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipHidden, LeavesOutTheObjectWithAllItsLines) {
  const SkipCase& c = GetParam();
  auto t = run_transform(c.document, {.freeze_mirror = false, .skip_hidden = true});
  ASSERT_TRUE(t.result.ok);
  EXPECT_TRUE(t.result.changed);
  EXPECT_EQ(t.bytes, c.expected);
  EXPECT_TRUE(t.result.notices.empty()) << transform::format_notices("m", t.result.notices);
  // Every line kept names its own line in the user's document.
  std::vector<std::string> user_lines = lines_of(c.document);
  std::vector<std::string> lines = lines_of(t.bytes);
  ASSERT_EQ(t.result.line_map.lines(), static_cast<std::int64_t>(lines.size()));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::int64_t user = t.result.line_map.user_line(static_cast<std::int64_t>(k + 1));
    ASSERT_GE(user, 1);
    ASSERT_LE(user, static_cast<std::int64_t>(user_lines.size()));
    EXPECT_EQ(lines[k], user_lines[static_cast<std::size_t>(user - 1)]) << "line " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, SkipHidden, testing::ValuesIn(kSkipCases),
                         [](const testing::TestParamInfo<SkipCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// ---- the frozen document itself ----

TEST(FrozenDocument, HeadersCopiesAndLineMap) {
  std::string document = std::string(kHeader) +
                         "Object \"m\" {\n"                     // 4
                         "\tmirror 1\n"                         // 5
                         "\tvertex 2 {\n"                       // 6
                         "\t\t1.0 2.0 3.0\n"                    // 7
                         "\t\t-4.0 0 +6.5e+1\r\n"               // 8
                         "\t}\n"                                // 9
                         "\tface 2 {\n"                         // 10
                         "\t\t2 V(0 1) M(0) UID(7)\n"           // 11
                         "\t\t2 V(1 0) COL(1 2) N(9) X(1 2)\n"  // 12
                         "\t}\n"                                // 13
                         "}\n"                                  // 14
                         "Eof\n";                               // 15
  auto t = run_transform(document, transform_support::freeze());
  ASSERT_TRUE(t.result.ok);
  EXPECT_EQ(t.bytes, std::string(kHeader) +
                         "Object \"m\" {\n"
                         "\tmirror 1\n"
                         "\tvertex 4 {\n"
                         "\t\t1.0 2.0 3.0\n"
                         "\t\t-4.0 0 +6.5e+1\r\n"
                         "\t\t-1.0 2.0 3.0\n"
                         "\t\t4.0 0 +6.5e+1\r\n"
                         "\t}\n"
                         "\tface 4 {\n"
                         "\t\t2 V(0 1) M(0) UID(7)\n"
                         "\t\t2 V(1 0) COL(1 2) N(9) X(1 2)\n"
                         "\t\t2 V(3 2) M(0)\n"
                         "\t\t2 V(2 3) COL(2 1) X(1 2)\n"
                         "\t}\n"
                         "}\n"
                         "Eof\n");
  const std::int64_t expected_user_lines[] = {1, 2,  3,  4,  5,  6,  7,  8,  7, 8,
                                              9, 10, 11, 12, 11, 12, 13, 14, 15};
  const transform::LineMap& map = t.result.line_map;
  ASSERT_EQ(map.lines(), static_cast<std::int64_t>(std::size(expected_user_lines)));
  for (std::int64_t line = 1; line <= map.lines(); ++line)
    EXPECT_EQ(map.user_line(line), expected_user_lines[line - 1]) << "line " << line;
  EXPECT_EQ(map.user_line(0), 0);
}

// Binary vertices whose stored bytes end with a line feed byte, which the copy turns into
// another: the line end after the data then ends a line that the copy began, and that line
// names the line end, so that the line map still names every line of the user's document.
TEST(FrozenDocument, BinaryCopyThatEndsInsideALine) {
  const std::string vertex = std::string(11, '\0') + "\n";  // z's sign byte is a line feed
  std::string document = std::string(kHeader) +
                         "Object \"m\" {\n"       // 4
                         "\tmirror 1\n"           // 5
                         "\tmirror_axis 4\n"      // 6
                         "\tBVertex 1 {\n"        // 7
                         "\t\tVector 1 [12]\n" +  // 8
                         vertex +                 // 9: the data, ending in a line feed
                         "\n"                     // 10: the line end after the data
                         "\t}\n"                  // 11
                         "}\n"                    // 12
                         "Eof\n";                 // 13
  auto t = run_transform(document, transform_support::freeze());
  ASSERT_TRUE(t.result.ok);
  std::string copy = std::string(11, '\0') + "\x8a";
  EXPECT_EQ(t.bytes, std::string(kHeader) +
                         "Object \"m\" {\n\tmirror 1\n\tmirror_axis 4\n\tBVertex 2 {\n"
                         "\t\tVector 2 [24]\n" +
                         vertex + copy + "\n\t}\n}\nEof\n");
  const std::int64_t expected_user_lines[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const transform::LineMap& map = t.result.line_map;
  ASSERT_EQ(map.lines(), static_cast<std::int64_t>(std::size(expected_user_lines)));
  for (std::int64_t line = 1; line <= map.lines(); ++line)
    EXPECT_EQ(map.user_line(line), expected_user_lines[line - 1]) << "line " << line;
}

// A face whose line is too long to hold, or whose indices do not all name a vertex of the
// object, stays once; the header counts the copies that were made.
TEST(FrozenDocument, FacesWithoutCopies) {
  std::string long_face = "\t\t2 V(0 1) UV(" + std::string(transform::kLineCapacity, '0') + ")\n";
  std::string document = std::string(kHeader) +
                         "Object \"m\" {\n\tmirror 1\n\tmirror_axis 2\n\tvertex 2 {\n"
                         "\t\t1.0 2.0 3.0\n\t\t4.0 5.0 6.0\n\t}\n\tface 5 {\n" +
                         long_face +
                         "\t\t2 V(0 2)\n\t\t2 V(0 -1)\n\t\t2 V(0 1a)\n\t\t2 V(1 0) M(1)\n"
                         "\t}\n}\nEof\n";
  auto t = run_transform(document, transform_support::freeze());
  ASSERT_TRUE(t.result.ok);
  EXPECT_EQ(t.bytes, std::string(kHeader) +
                         "Object \"m\" {\n\tmirror 1\n\tmirror_axis 2\n\tvertex 4 {\n"
                         "\t\t1.0 2.0 3.0\n\t\t4.0 5.0 6.0\n\t\t1.0 -2.0 3.0\n\t\t4.0 -5.0 6.0\n"
                         "\t}\n\tface 6 {\n" +
                         long_face +
                         "\t\t2 V(0 2)\n\t\t2 V(0 -1)\n\t\t2 V(0 1a)\n\t\t2 V(1 0) M(1)\n"
                         "\t\t2 V(2 3) M(1)\n\t}\n}\nEof\n");
}

// ---- pieces of a copy ----

struct CopyCase {
  const char* name;
  std::string stored;  // a vertex line as stored, or a face line as the converter reads it
  unsigned combination;
  std::string copy;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.name;
}

const CopyCase kVertexCopies[] = {
    {"Signs", "\t\t1.5 -2 +3\r\n", 7, "\t\t-1.5 2 -3\r\n"},
    {"OneAxis", "1.5 -2 +3\n", 2, "1.5 2 +3\n"},
    {"TabsAndBlanksKept", "  \t1.0\t5  2.0 \t 3.0\n", 5, "  \t-1.0\t5  2.0 \t -3.0\n"},
    {"Zero", "0.0000 -0.0000 .5\n", 7, "-0.0000 0.0000 -.5\n"},
};

class VertexCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(VertexCopy, TurnsTheSignsRoundAndKeepsEveryOtherByte) {
  std::string copy = "before ";
  transform::append_mirrored_vertex_line(copy, GetParam().stored, GetParam().combination);
  EXPECT_EQ(copy, "before " + GetParam().copy);
}

INSTANTIATE_TEST_SUITE_P(Lines, VertexCopy, testing::ValuesIn(kVertexCopies),
                         [](const testing::TestParamInfo<CopyCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Faces of an object of 10 vertices mirrored separately on X and Y: the copy on X starts
// at index 10, the one on both at 30.
const CopyCase kFaceCopies[] = {
    {"PerVertexListsReversed", "3 V(0 1 2) M(2) UV(0 1 2 3 4 5) COL(7 8 9)", 1,
     "3 V(12 11 10) M(2) UV(4 5 2 3 0 1) COL(9 8 7)"},
    {"EvenCopyKeepsTheOrder", "3 V(0 1 2) M(2) UV(0 1 2 3 4 5) COL(7 8 9)", 3,
     "3 V(30 31 32) M(2) UV(0 1 2 3 4 5) COL(7 8 9)"},
    {"IdAndNormalsLeftOut", "3 V(0 1 2) UID(4) M(1) N(1 2 3)", 1, "3 V(12 11 10) M(1)"},
    {"ListOfAnotherLengthKept", "2 V(0 1) UV(1 2 3) COL(5)", 1, "2 V(11 10) UV(1 2 3) COL(5)"},
    {"RestNotUnderstoodKept", "2 V( 0  1 ) M(0) junk", 1, "2 V(11 10) M(0) junk"},
};

class FaceCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(FaceCopy, NamesTheCopysVertices) {
  transform::MirrorLayout layout(transform::kAxisX | transform::kAxisY, false);
  for (int v = 0; v < 10; ++v)
    layout.add_vertex(0);
  layout.finish();
  transform::FaceLine face;
  ASSERT_TRUE(transform::read_face_line(GetParam().stored, layout.stored(), face));
  std::string copy = "before ";
  transform::append_mirrored_face_line(copy, face, layout, GetParam().combination, "\t\t", "\n");
  EXPECT_EQ(copy, "before \t\t" + GetParam().copy + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, FaceCopy, testing::ValuesIn(kFaceCopies),
                         [](const testing::TestParamInfo<CopyCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace

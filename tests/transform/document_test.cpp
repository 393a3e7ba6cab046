// The model transform on whole documents: what passes through untouched, what is left out,
// mirrors that stay as stored and why, the notices and the line map.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/transform/support.h"
#include "transform/face_copy.h"
#include "transform/held_bytes.h"
#include "transform/mirror.h"
#include "transform/output.h"
#include "transform/stored_lines.h"

namespace {

using transform::Options;
using transform_support::run_transform;

const Options kEveryOption = {.freeze_mirror = true, .skip_hidden = true};
// The reader's and the model's reads: of one byte, so that every piece meets the edge of a
// block, and of many.
const std::size_t kReadSizes[] = {1, 7, 1 << 20};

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
    for (std::size_t read_size : kReadSizes) {
      auto t = run_transform(document, options, read_size, read_size);
      ASSERT_TRUE(t.ok);
      EXPECT_FALSE(t.changed);
      EXPECT_EQ(t.bytes, document);
      EXPECT_EQ(t.notices.size(), options.freeze_mirror ? 0 : GetParam().notices_without_options);
      const transform_runs::LineRecorder& map = t.lines;
      ASSERT_EQ(map.lines(), static_cast<std::int64_t>(lines_of(document).size()));
      for (std::int64_t line = 1; line <= map.lines(); ++line)
        ASSERT_EQ(map.user_line(line), line);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, PassThrough, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(TransformNotices, WithoutOptionsTheDocumentIsKeptAndEachLackIsNamed) {
  std::string document = std::string(kHeader) +
                         triangle_object("all",
                                         "\tmirror 2\n\tpatch 3\n\tvisible 0\n"
                                         "\tmirror_axis 5\n") +
                         triangle_object("default axis", "\tmirror 1\n") +
                         triangle_object("no axis", "\tmirror 1\n\tmirror_axis 0\n") +
                         triangle_object("shown", "\tvisible 15\n\tpatch 0\n\tmirror 0\n") +
                         "Eof\n";
  auto t = run_transform(document, Options{});
  EXPECT_EQ(t.bytes, document);
  EXPECT_FALSE(t.changed);
  using transform::NoticeKind;
  struct Expected {
    NoticeKind kind;
    std::int64_t line;
    const char* object;
    unsigned axes;
    std::int32_t value;
  };
  // An object's notices in the order of their lines.
  const Expected expected[] = {
      {NoticeKind::kMirrored, 5, "all", 5, 0},
      {NoticeKind::kSubdivided, 6, "all", 5, 3},
      {NoticeKind::kHidden, 7, "all", 5, 0},
      {NoticeKind::kMirrored, 19, "default axis", 1, 0},
  };
  ASSERT_EQ(t.notices.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t.notices[k].kind, expected[k].kind);
    EXPECT_EQ(t.notices[k].line, expected[k].line);
    EXPECT_EQ(t.notices[k].object, expected[k].object);
    EXPECT_EQ(t.notices[k].axes, expected[k].axes);
    EXPECT_EQ(t.notices[k].value, expected[k].value);
  }
}

struct KeptCase {
  const char* name;
  std::string object;  // the mirrored object's lines
  transform::KeptBecause because;
  std::int64_t cause_line = 0;  // the line that keeps the mirror, where the notice names one
  std::int32_t value = 0;       // the mirror mode, for an unknown one
};

void PrintTo(const KeptCase& c, std::ostream* os) {
  *os << c.name;
}

using transform::KeptBecause;

// A binary vertex, x y z.
std::string binary_vertex(float x, float y, float z) {
  std::string bytes;
  for (float value : {x, y, z}) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
      bytes += static_cast<char>(bits >> (8 * k) & 0xff);
  }
  return bytes;
}

const KeptCase kKeptCases[] = {
    {"Rotated", triangle_object("m", "\tmirror 1\n\tmirror_axis 1\n\trotation 0 90 0\n"),
     KeptBecause::kFrameMovesPlanes},
    {"Moved", triangle_object("m", "\ttranslation 0 0 1.5\n\tmirror 1\n\tmirror_axis 1\n"),
     KeptBecause::kFrameMovesPlanes},
    {"UnreadableTranslation",
     triangle_object("m", "\ttranslation 0 0\n\tmirror 1\n\tmirror_axis 1\n"),
     KeptBecause::kFrameMovesPlanes},
    {"LocalFrame", triangle_object("m", "\tlocal 1\n\tmirror 1\n\tmirror_axis 1\n"),
     KeptBecause::kFrameMovesPlanes},
    {"UnknownMode", triangle_object("m", "\tmirror 3\n\tmirror_axis 1\n"),
     KeptBecause::kUnknownMode, 0, 3},
    {"TwoNumbers",
     "Object \"m\" {\n\tmirror 1\n\tvertex 2 {\n\t\t1.0 2.0 3.0\n\t\t1.0 2.0\n\t}\n"
     "\tface 1 {\n\t\t2 V(0 1)\n\t}\n}\n",
     KeptBecause::kVerticesNotRead, 8},
    {"NotANumber", "Object \"m\" {\n\tmirror 1\n\tvertex 1 {\n\t\t1.0 nan 3.0\n\t}\n}\n",
     KeptBecause::kVerticesNotRead, 7},
    {"VertexLineLongerThanHeld",
     "Object \"m\" {\n\tmirror 1\n\tvertex 1 {\n\t\t1.0 2.0 3.0" +
         std::string(transform::kLineCapacity, ' ') + "\n\t}\n}\n",
     KeptBecause::kVerticesNotRead, 7},
    {"BinaryCountsDisagree",
     "Object \"m\" {\n\tmirror 1\n\tBVertex 2 {\n\t\tVector 1 [12]\n" + std::string(12, '\0') +
         "\n\t}\n}\n",
     KeptBecause::kBinaryNotRead},
    {"BinaryWithoutCloser",
     "Object \"m\" {\n\tmirror 1\n\tBVertex 1 {\n\t\tVector 1 [12]\n" + std::string(12, '\0') +
         "\n\tface 0 {\n\t}\n}\n",
     KeptBecause::kBinaryNotRead},
    // Its stored X becomes the largest value a SURF file holds; its copy would become the
    // smallest, which is no exact negation.
    {"BinaryCoordinateBeyondTheSurfRange",
     "Object \"m\" {\n\tmirror 2\n\tmirror_axis 3\n\tBVertex 2 {\n\t\tVector 2 [24]\n" +
         binary_vertex(1.0f, 2.0f, 3.0f) + binary_vertex(1.0f, 3.0e6f, 0.0f) + "\n\t}\n}\n",
     KeptBecause::kBinaryBeyondRange, 7},
};

class MirrorKept : public testing::TestWithParam<KeptCase> {};

// A mirror that cannot be frozen for sure is converted as stored, and the notice says why.
TEST_P(MirrorKept, AsStoredWithTheReason) {
  const KeptCase& c = GetParam();
  std::string document = std::string(kHeader) + c.object + "Eof\n";
  for (std::size_t read_size : kReadSizes) {
    auto t = run_transform(document, transform_support::freeze(), read_size, read_size);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.bytes, document);
    EXPECT_FALSE(t.changed);
    ASSERT_EQ(t.notices.size(), 1u);
    const transform::Notice& notice = t.notices[0];
    EXPECT_EQ(notice.kind, transform::NoticeKind::kMirrorKept);
    EXPECT_EQ(notice.because, c.because);
    EXPECT_EQ(notice.object, "m");
    EXPECT_EQ(notice.cause_line, c.cause_line);
    EXPECT_EQ(notice.value, c.value);
    // The notice names the mirror line.
    std::int64_t mirror_line = 1;
    for (char ch : document.substr(0, document.find("\tmirror ") + 1))
      mirror_line += ch == '\n';
    EXPECT_EQ(notice.line, mirror_line);
  }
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
// More attribute lines than memory holds of an object's first lines.
const std::string kLongHead = [] {
  std::string head;
  while (head.size() <= transform::kHeldInMemory)
    head += "\tdepth 0\n\tfolding 0\n";
  return head;
}();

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
    // First lines longer than what is held in memory wait in a scratch file.
    {"HeadsLongerThanMemoryHolds",
     std::string(kHeader) + triangle_object("h", kLongHead + "\tvisible 0\n") +
         triangle_object("a", kLongHead) + "Eof\n",
     std::string(kHeader) + triangle_object("a", kLongHead) + "Eof\n"},
};

class SkipHidden : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipHidden, LeavesOutTheObjectWithAllItsLines) {
  const SkipCase& c = GetParam();
  auto t = run_transform(c.document, {.freeze_mirror = false, .skip_hidden = true});
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.changed);
  EXPECT_EQ(t.bytes, c.expected);
  EXPECT_TRUE(t.notices.empty()) << t.notices.size() << " notices";
  // Every line kept names its own line in the user's document.
  std::vector<std::string> user_lines = lines_of(c.document);
  std::vector<std::string> lines = lines_of(t.bytes);
  ASSERT_EQ(t.lines.lines(), static_cast<std::int64_t>(lines.size()));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::int64_t user = t.lines.user_line(static_cast<std::int64_t>(k + 1));
    ASSERT_GE(user, 1);
    ASSERT_LE(user, static_cast<std::int64_t>(user_lines.size()));
    EXPECT_EQ(lines[k], user_lines[static_cast<std::size_t>(user - 1)]) << "line " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, SkipHidden, testing::ValuesIn(kSkipCases),
                         [](const testing::TestParamInfo<SkipCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// A hidden object whose binary chunk has no line end after its raw bytes, which end inside a
// line: the rest of that line is read as a line of its own (here the next object's), and is
// kept, naming the user's line it stands on.
TEST(HiddenBinaryChunk, KeepsTheRestOfTheLineWhereItsRawBytesEnd) {
  const std::string raw = std::string(10, '\0') + "\n" + std::string(1, '\0');
  std::string document = std::string(kHeader) +   // 1-3
                         "Object \"h\" {\n"       // 4
                         "\tvisible 0\n"          // 5
                         "\tBVertex 1 {\n"        // 6
                         "\t\tVector 1 [12]\n" +  // 7
                         raw +                    // 8, and 9 up to the end of the raw bytes
                         triangle_object("a", "") +
                         "Eof\n";
  std::string expected = std::string(kHeader) + triangle_object("a", "") + "Eof\n";
  for (std::size_t read_size : kReadSizes) {
    auto t = run_transform(document, {.freeze_mirror = false, .skip_hidden = true}, read_size,
                           read_size);
    ASSERT_TRUE(t.ok);
    EXPECT_TRUE(t.changed);
    EXPECT_EQ(t.bytes, expected);
    std::vector<std::string> lines = lines_of(expected);
    ASSERT_EQ(t.lines.lines(), static_cast<std::int64_t>(lines.size()));
    for (std::int64_t line = 1; line <= t.lines.lines(); ++line) {
      std::int64_t user_line = line <= 3 ? line : line + 5;
      EXPECT_EQ(t.lines.user_line(line), user_line) << "line " << line;
    }
  }
}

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
  ASSERT_TRUE(t.ok);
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
  const transform_runs::LineRecorder& map = t.lines;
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
  ASSERT_TRUE(t.ok);
  std::string copy = std::string(11, '\0') + "\x8a";
  EXPECT_EQ(t.bytes, std::string(kHeader) +
                         "Object \"m\" {\n\tmirror 1\n\tmirror_axis 4\n\tBVertex 2 {\n"
                         "\t\tVector 2 [24]\n" +
                         vertex + copy + "\n\t}\n}\nEof\n");
  const std::int64_t expected_user_lines[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const transform_runs::LineRecorder& map = t.lines;
  ASSERT_EQ(map.lines(), static_cast<std::int64_t>(std::size(expected_user_lines)));
  for (std::int64_t line = 1; line <= map.lines(); ++line)
    EXPECT_EQ(map.user_line(line), expected_user_lines[line - 1]) << "line " << line;
}

// A face whose indices do not all name a vertex of the object stays once; the header counts
// the copies that were made. A face line of any length gets its copies.
TEST(FrozenDocument, FacesOfAnyLengthGetCopiesFacesOfOtherVerticesNone) {
  std::string long_face = "\t\t2 V(0 1) UV(" + std::string(transform::kLineCapacity, '0') + ")\n";
  std::string document = std::string(kHeader) +
                         "Object \"m\" {\n\tmirror 1\n\tmirror_axis 2\n\tvertex 2 {\n"
                         "\t\t1.0 2.0 3.0\n\t\t4.0 5.0 6.0\n\t}\n\tface 5 {\n" +
                         long_face +
                         "\t\t2 V(0 2)\n\t\t2 V(0 -1)\n\t\t2 V(0 1a)\n\t\t2 V(1 0) M(1)\n"
                         "\t}\n}\nEof\n";
  for (std::size_t read_size : kReadSizes) {
    auto t = run_transform(document, transform_support::freeze(), read_size, read_size);
    ASSERT_TRUE(t.ok);
    EXPECT_TRUE(t.bytes ==
                std::string(kHeader) +
                    "Object \"m\" {\n\tmirror 1\n\tmirror_axis 2\n\tvertex 4 {\n"
                    "\t\t1.0 2.0 3.0\n\t\t4.0 5.0 6.0\n\t\t1.0 -2.0 3.0\n\t\t4.0 -5.0 6.0\n"
                    "\t}\n\tface 7 {\n" +
                    long_face +
                    "\t\t2 V(0 2)\n\t\t2 V(0 -1)\n\t\t2 V(0 1a)\n\t\t2 V(1 0) M(1)\n"
                    "\t\t2 V(3 2) UV(" +
                    std::string(transform::kLineCapacity, '0') +
                    ")\n\t\t2 V(2 3) M(1)\n\t}\n}\nEof\n")
        << "read " << read_size << " at a time";
    // The long copy comes from the long line.
    EXPECT_EQ(t.lines.user_line(19), 12);
  }
}

// A binary coordinate beyond what a SURF file holds does not keep the mirror where it lies
// on no plane that is mirrored.
TEST(FrozenDocument, BinaryCoordinateBeyondTheSurfRangeOffTheMirroredPlanes) {
  std::string vertex = binary_vertex(-1.0f, 3.0e6f, -3.0e6f);
  std::string document = std::string(kHeader) +
                         "Object \"m\" {\n\tmirror 1\n\tBVertex 1 {\n\t\tVector 1 [12]\n" + vertex +
                         "\n\t}\n}\nEof\n";
  auto t = run_transform(document, transform_support::freeze());
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.notices.empty());
  EXPECT_TRUE(t.bytes == std::string(kHeader) +
                             "Object \"m\" {\n\tmirror 1\n\tBVertex 2 {\n\t\tVector 2 [24]\n" +
                             vertex + binary_vertex(1.0f, 3.0e6f, -3.0e6f) + "\n\t}\n}\nEof\n");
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
    // At and beyond the largest value a SURF file holds, the copy is that value's negation;
    // the smallest value's negation saturates like any value beyond the largest.
    {"LargestValues", "2147483.6476 -2147483.6486 9e9\n", 7,
     "-2147483.647 2147483.6486 -2147483.647\n"},
    {"LargestValueItself", "2147483.647 1 -1E+7\n", 5, "-2147483.647 1 1E+7\n"},
    {"LargestValueWithATabInside", "21474\t83.648 1 1\r\n", 1, "-2147483.647 1 1\r\n"},
    {"JustBelowTheLargestValue", "2147483.6464 +2147483646e-3 1\n", 3,
     "-2147483.6464 -2147483646e-3 1\n"},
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

class StringSink : public transform::ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

enum class Way { kAtOnce, kInPiecesFromMemory, kInPiecesFromHeldBytes };
const Way kWays[] = {Way::kAtOnce, Way::kInPiecesFromMemory, Way::kInPiecesFromHeldBytes};

// The copy of the face line `line` (its indentation, then its converter text): at once, or
// written in pieces of `budget` bytes from memory or from held bytes; "" when it is no face.
std::string copy_of_face(const std::string& line, std::size_t indentation,
                         const transform::MirrorLayout& layout, unsigned combination,
                         std::size_t budget, Way way) {
  bool held = way == Way::kInPiecesFromHeldBytes;
  transform::HeldBytes bytes;
  bytes.write(line);
  transform::FaceText in_memory(line);
  transform::FaceText in_held(bytes, 0, line.size());
  transform::FaceText& text = held ? in_held : in_memory;
  transform::FaceShape shape = transform::shape_of_face(text, indentation, layout.stored());
  if (!shape.face)
    return "";
  if (way == Way::kAtOnce) {
    std::string copy;
    std::vector<std::int64_t> images;
    transform::images_of_face(line, shape, layout, images);
    transform::append_face_copy(copy, line, shape, images, combination, "\n");
    return copy;
  }
  StringSink out;
  transform::FaceCopy copy(text, shape, layout, combination, "\n");
  while (!copy.write_some(out, budget)) {
  }
  return out.bytes();
}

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
    {"BlanksOfAListReversedAreOne", "2 V(0 1)  UV( 1  2 3   4 ) ", 2, "2 V(21 20)  UV(3 4 1 2) "},
    {"NoFaceWithoutHead", "(0 1)", 1, ""},
    {"NoFaceWithACloserBeforeTheList", "2 } V(0 1)", 1, ""},
    {"NoFaceWithAnEmptyList", "0 V( )", 1, ""},
    {"NoFaceWithAnIndexPastTheVertices", "2 V(0 10)", 1, ""},
    {"NoFaceWithAnIndexOfOtherCharacters", "2 V(0 +1)", 1, ""},
    {"NoFaceWithoutListEnd", "2 V(0 1", 1, ""},
};

class FaceCopy : public testing::TestWithParam<CopyCase> {};

// The same copy at once and in pieces of any size, wherever the line is held.
TEST_P(FaceCopy, NamesTheCopysVertices) {
  transform::MirrorLayout layout(transform::kAxisX | transform::kAxisY, nullptr);
  for (int v = 0; v < 10; ++v)
    layout.add_vertex(0);
  layout.finish();
  const CopyCase& c = GetParam();
  std::string expected = c.copy.empty() ? "" : "\t\t" + c.copy + "\n";
  for (Way way : kWays) {
    for (std::size_t budget : {std::size_t{1}, std::size_t{3}, transform::kOutputBlock})
      EXPECT_EQ(copy_of_face("\t\t" + c.stored, 2, layout, c.combination, budget, way), expected)
          << "way " << static_cast<int>(way) << ", pieces of " << budget;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, FaceCopy, testing::ValuesIn(kFaceCopies),
                         [](const testing::TestParamInfo<CopyCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// A face line far longer than memory holds of it, with a per-vertex list, copied from held
// bytes in blocks: its indices and its list in reverse order, as a copy in memory has them.
TEST(FaceCopy, OfALineLongerThanMemoryHolds) {
  constexpr int kVertices = 12000;
  transform::MirrorLayout layout(transform::kAxisZ, nullptr);
  for (int v = 0; v < kVertices; ++v)
    layout.add_vertex(0);
  layout.finish();
  std::string line = " \t" + std::to_string(kVertices) + " V(";
  std::string uv, copy = " \t" + std::to_string(kVertices) + " V(", copy_uv;
  for (int v = 0; v < kVertices; ++v) {
    line += (v > 0 ? " " : "") + std::to_string(v);
    uv += (v > 0 ? " " : "") + std::to_string(v) + ".5 " + std::to_string(2 * v) + ".25";
    int back = kVertices - 1 - v;
    copy += (v > 0 ? " " : "") + std::to_string(kVertices + back);
    copy_uv += (v > 0 ? " " : "") + std::to_string(back) + ".5 " + std::to_string(2 * back) + ".25";
  }
  line += ") M(3) UID(77) UV(" + uv + ")";
  copy += ") M(3) UV(" + copy_uv + ")\n";
  ASSERT_GT(line.size(), 2 * transform::kHeldInMemory);
  EXPECT_TRUE(copy_of_face(line, 2, layout, transform::kAxisZ, transform::kOutputBlock,
                           Way::kInPiecesFromHeldBytes) == copy);
  EXPECT_TRUE(copy_of_face(line, 2, layout, transform::kAxisZ, 1000, Way::kInPiecesFromMemory) ==
              copy);
  EXPECT_TRUE(copy_of_face(line, 2, layout, transform::kAxisZ, 0, Way::kAtOnce) == copy);
}

}  // namespace

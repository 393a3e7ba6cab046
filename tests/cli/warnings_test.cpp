// The command line's warning lines: what one object lacks, with its line, for every kind of
// notice and every reason a mirror stays as stored; what a kind of objects lacks, counted;
// and the lines of a model's notices, one for each kind, in the order of their first lines.
#include "cli/warnings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "transform/transform.h"

namespace {

using transform::KeptBecause;
using transform::Notice;
using transform::NoticeKind;

constexpr cli::TextEncoding kEncoding = cli::TextEncoding::kShiftJis;

std::string shown(const cli::Line& line) {
  return line.shown(platform::LineCharset::kUtf8);
}

Notice notice(NoticeKind kind, std::int64_t line, const char* object,
              KeptBecause because = KeptBecause::kNothing) {
  Notice n;
  n.kind = kind;
  n.line = line;
  n.object = object;
  n.axes = transform::kAxisX | transform::kAxisZ;
  n.value = 3;
  n.because = because;
  n.cause_line = 41;
  return n;
}

struct LineCase {
  const char* name;
  Notice notice;
  std::string one;   // the object's own line
  std::string many;  // the line of 7 objects of its kind
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kKept =
    "mqo2srf: m.mqo:12: warning: object \"body\" is mirrored (X, Z); only "
    "its stored half is converted; ";
const std::string kManyKept =
    "mqo2srf: m.mqo: warning: 7 objects are mirrored, and only their stored halves are "
    "converted: ";

const LineCase kLineCases[] = {
    {"Mirrored", notice(NoticeKind::kMirrored, 12, "body"),
     "mqo2srf: m.mqo:12: warning: object \"body\" is mirrored (X, Z); only its stored half is "
     "converted; --freeze-mirror converts the whole",
     "mqo2srf: m.mqo: warning: 7 objects are mirrored; only their stored halves are converted; "
     "--freeze-mirror converts them whole"},
    {"Hidden", notice(NoticeKind::kHidden, 12, "body"),
     "mqo2srf: m.mqo:12: warning: object \"body\" is hidden; it is converted like a visible "
     "one; --skip-hidden leaves it out",
     "mqo2srf: m.mqo: warning: 7 objects are hidden; they are converted like visible ones; "
     "--skip-hidden leaves them out"},
    {"Subdivided", notice(NoticeKind::kSubdivided, 12, "body"),
     "mqo2srf: m.mqo:12: warning: object \"body\" is subdivided (patch 3); only its control "
     "cage is converted, not the smooth surface",
     "mqo2srf: m.mqo: warning: 7 objects are subdivided (patch); only their control cages are "
     "converted"},
    {"KeptForItsFrame", notice(NoticeKind::kMirrorKept, 12, "body", KeptBecause::kFrameMovesPlanes),
     kKept + "its rotation, translation or local frame moves the mirror planes",
     kManyKept + "their rotations, translations or local frames move the mirror planes"},
    {"KeptForItsMode", notice(NoticeKind::kMirrorKept, 12, "body", KeptBecause::kUnknownMode),
     kKept + "its mirror mode 3 is neither 1 (separate) nor 2 (connected)",
     kManyKept + "their mirror modes are neither 1 (separate) nor 2 (connected)"},
    {"KeptForAVertexLine",
     notice(NoticeKind::kMirrorKept, 12, "body", KeptBecause::kVerticesNotRead),
     kKept + "its vertex chunk holds a line that is not three numbers (line 41)",
     kManyKept + "their vertex chunks hold lines that are not three numbers"},
    {"KeptForABinaryChunk",
     notice(NoticeKind::kMirrorKept, 12, "body", KeptBecause::kBinaryNotRead),
     kKept + "its binary vertex chunk cannot be read",
     kManyKept + "their binary vertex chunks cannot be read"},
    {"KeptForABinaryCoordinate",
     notice(NoticeKind::kMirrorKept, 12, "body", KeptBecause::kBinaryBeyondRange),
     kKept + "its binary vertex chunk (line 41) holds a coordinate too large for a SURF file to "
             "hold its mirror image exactly",
     kManyKept +
         "their binary vertex chunks hold coordinates too large for a SURF file to hold their "
         "mirror images exactly"},
};

class WarningLine : public testing::TestWithParam<LineCase> {};

TEST_P(WarningLine, SaysWhatTheSurfFileLacksAndWhatChangesIt) {
  const LineCase& c = GetParam();
  EXPECT_EQ(shown(cli::object_warning("m.mqo", c.notice, kEncoding)), c.one);
  EXPECT_EQ(shown(cli::kind_warning("m.mqo", c.notice, 7)), c.many);
}

INSTANTIATE_TEST_SUITE_P(Notices, WarningLine, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

std::vector<std::string> counted_lines(const std::vector<Notice>& notices) {
  cli::Warnings warnings("m.mqo", false, kEncoding);
  for (const Notice& n : notices)
    warnings.notice(n);
  std::vector<std::string> lines;
  for (const cli::Line& line : warnings.counted_lines())
    lines.push_back(shown(line));
  return lines;
}

// One line for each kind, in the order of each kind's first line; a kind of one object
// names it, and every reason a mirror stays as stored is a kind of its own.
TEST(Warnings, OneLineForEachKindInTheOrderOfTheirFirstLines) {
  std::vector<Notice> notices = {
      notice(NoticeKind::kSubdivided, 5, "s1"),
      notice(NoticeKind::kHidden, 9, "h1"),
      notice(NoticeKind::kMirrorKept, 14, "k1", KeptBecause::kUnknownMode),
      notice(NoticeKind::kSubdivided, 20, "s2"),
      notice(NoticeKind::kMirrorKept, 3, "k2", KeptBecause::kFrameMovesPlanes),
      notice(NoticeKind::kMirrorKept, 30, "k3", KeptBecause::kUnknownMode),
  };
  std::vector<std::string> lines = counted_lines(notices);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], shown(cli::object_warning("m.mqo", notices[4], kEncoding)));
  EXPECT_EQ(lines[1], shown(cli::kind_warning("m.mqo", notices[0], 2)));
  EXPECT_EQ(lines[2], shown(cli::object_warning("m.mqo", notices[1], kEncoding)));
  EXPECT_EQ(lines[3], shown(cli::kind_warning("m.mqo", notices[2], 2)));
  EXPECT_TRUE(counted_lines({}).empty());
}

}  // namespace

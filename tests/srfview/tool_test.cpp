// srfview: the real executable. Arguments, exit statuses, error lines, the files it leaves,
// and a whole run from the shipped sample through mqo2srf to a decoded picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "generated/mqo2srf_version.h"
#include "srfview/image.h"
#include "srfview/layout.h"
#include "srfview/options.h"
#include "srfview/parse.h"
#include "srfview/render.h"
#include "tests/srfview/srfview_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::make_directory;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

const std::string kGood = "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 992\nV 0 1 2\nE\nE";
const std::string kBad = "SURF\nV 0 0 0 R\nV 1 x 0 R\nE";
const std::string kNotFinite = "SURF\nV 0 0 0 R\nV 1e39 0 0 R\nE";
const std::string kOldPicture = "not a picture yet";
const std::string kOutOfRange =
    "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 992\nV 0 1 2\nE\nF\nC 31\nV 0 1 5\nE\nE";

struct ToolCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;                          // the whole of standard error
  std::string out;                          // the whole of standard output, times as "* ms"
  std::vector<std::string> files;           // the directory afterwards
  std::vector<std::string> pictures;        // files that must be PNG pictures
  int size = srfview::kDefaultPictureSize;  // the pictures' width and height
};

// Every case starts from these files; later.png is a SURF file.
const std::vector<std::string> kStart = {"bad.srf",   "dir.png", "good.srf", "later.png",
                                         "later.srf", "nf.srf",  "old.png",  "range.srf",
                                         "shot.png",  "sub"};

std::vector<std::string> with(std::vector<std::string> names,
                              const std::vector<std::string>& extra) {
  names.insert(names.end(), extra.begin(), extra.end());
  std::sort(names.begin(), names.end());
  return names;
}

// The line for a picture drawn from a file of kGood (or kOutOfRange).
std::string good_line(const std::string& model, const std::string& picture) {
  return model + " -> " + picture + ": 3 vertices, 1 face (* ms)\n";
}
std::string range_line(const std::string& model, const std::string& picture) {
  return model + " -> " + picture + ": 3 vertices, 2 faces (* ms)\n";
}

const std::string kRangeWarning =
    "srfview: range.srf: warning: 1 face(s) skipped: vertex index out of range\n";
const std::string kBadLine =
    "srfview: bad.srf:3: malformed vertex line (needs decimal coordinates)\n";

const ToolCase kToolCases[] = {
    {"DefaultPictureName",
     {"good.srf"},
     0,
     "",
     good_line("good.srf", "good.png"),
     with(kStart, {"good.png"}),
     {"good.png"}},
    {"PictureAndSize",
     {"--size", "300", "good.srf", "-o", "sub/x.png"},
     0,
     "",
     good_line("good.srf", "sub/x.png"),
     kStart,
     {"sub/x.png"},
     300},
    {"LongOptionsWithEquals",
     {"--output=sub/x.png", "good.srf", "--size=96"},
     0,
     "",
     good_line("good.srf", "sub/x.png"),
     kStart,
     {"sub/x.png"},
     96},
    {"WithoutEdgesAndBothSidesAlike",
     {"--no-edges", "--both-sides", "good.srf"},
     0,
     "",
     good_line("good.srf", "good.png"),
     with(kStart, {"good.png"}),
     {"good.png"}},
    {"ReplacesARegularFile",
     {"good.srf", "-o", "old.png"},
     0,
     "",
     good_line("good.srf", "old.png"),
     kStart,
     {"old.png"}},
    {"OutOfRangeWarns",
     {"range.srf"},
     0,
     kRangeWarning,
     range_line("range.srf", "range.png"),
     with(kStart, {"range.png"}),
     {"range.png"}},
    {"SeveralModelsOneLineEach",
     {"range.srf", "--size=64", "good.srf"},
     0,
     kRangeWarning,
     range_line("range.srf", "range.png") + good_line("good.srf", "good.png"),
     with(kStart, {"good.png", "range.png"}),
     {"good.png", "range.png"},
     64},
    {"FailureDoesNotStopTheNext",
     {"bad.srf", "none.srf", "good.srf", "sub"},
     2,
     kBadLine + "srfview: none.srf: cannot read: No such file or directory\n" +
         "srfview: sub: cannot read: is a directory\n",
     good_line("good.srf", "good.png"),
     with(kStart, {"good.png"}),
     {"good.png"}},
    {"QuietWritesErrorsOnly",
     {"-q", "range.srf", "bad.srf", "good.srf"},
     2,
     kBadLine,
     "",
     with(kStart, {"good.png", "range.png"}),
     {"good.png", "range.png"}},
    {"QuietWithNothingWrong",
     {"range.srf", "--quiet"},
     0,
     "",
     "",
     with(kStart, {"range.png"}),
     {"range.png"}},
    {"SameModelTwiceIsDrawnOnce",
     {"good.srf", "./good.srf"},
     2,
     "srfview: ./good.png: already written for an earlier model of this run: not drawn again\n",
     good_line("good.srf", "good.png"),
     with(kStart, {"good.png"}),
     {"good.png"}},
    {"PictureThatIsALaterModel",
     {"later.srf", "later.png"},
     2,
     "srfview: later.png: would replace later.png, a model of this run\n"
     "srfview: later.png: would replace the model file itself\n",
     "",
     kStart,
     {}},
    {"PictureWouldReplaceModel",
     {"shot.png", "-o", "./shot.png"},
     2,
     "srfview: ./shot.png: would replace the model file itself\n",
     "",
     kStart,
     {}},
    {"NoArguments", {}, 1, "srfview: no model file given (see srfview --help)\n", "", kStart, {}},
    {"UnknownOption",
     {"good.srf", "-x"},
     1,
     "srfview: unknown option -x (see srfview --help)\n",
     "",
     kStart,
     {}},
    {"PictureWithTwoModels",
     {"good.srf", "range.srf", "-o", "p.png"},
     1,
     "srfview: -o takes exactly one model (see srfview --help)\n",
     "",
     kStart,
     {}},
    {"SizeTooSmall",
     {"good.srf", "--size", "63"},
     1,
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)\n",
     "",
     kStart,
     {}},
    {"PictureNameMissing",
     {"good.srf", "-o"},
     1,
     "srfview: -o needs a file name (see srfview --help)\n",
     "",
     kStart,
     {}},
    {"PictureOfAnotherFormat",
     {"good.srf", "-o", "good.jpg"},
     1,
     "srfview: -o needs a name ending in .png, the picture's format: good.jpg (see srfview "
     "--help)\n",
     "",
     kStart,
     {}},
    {"ModelMissing",
     {"none.srf"},
     2,
     "srfview: none.srf: cannot read: No such file or directory\n",
     "",
     kStart,
     {}},
    {"Malformed", {"bad.srf"}, 2, kBadLine, "", kStart, {}},
    {"CoordinateNotFinite",
     {"nf.srf"},
     2,
     "srfview: nf.srf:3: malformed vertex line (a coordinate is not a finite single-precision "
     "number)\n",
     "",
     kStart,
     {}},
    {"NotASurfFile",
     {"shot.png", "-o", "other.png"},
     2,
     "srfview: shot.png:1: not a SURF file (the first line is not SURF)\n",
     "",
     kStart,
     {}},
    {"PictureDirectoryMissing",
     {"good.srf", "-o", "none/x.png"},
     2,
     "srfview: none/x.png: cannot write: No such file or directory\n",
     "",
     kStart,
     {}},
    {"PictureIsDirectory",
     {"good.srf", "-o", "dir.png"},
     2,
     "srfview: dir.png: cannot write: is a directory\n",
     "",
     kStart,
     {}},
};

// Standard output with each picture's time written "* ms".
std::string times_masked(const std::string& out) {
  return std::regex_replace(out, std::regex(R"(\([0-9]+ ms\))"), "(* ms)");
}

class Tool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(Tool, StatusLinesAndFiles) {
  const ToolCase& c = GetParam();
  TempDir dir;
  write_file("good.srf", kGood);
  write_file("bad.srf", kBad);
  write_file("nf.srf", kNotFinite);
  write_file("range.srf", kOutOfRange);
  write_file("later.srf", kGood);
  write_file("later.png", kGood);
  write_file("shot.png", "\x89PNG\r\n");
  write_file("old.png", kOldPicture);
  ASSERT_TRUE(make_directory("sub"));
  ASSERT_TRUE(make_directory("dir.png"));
  srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), c.args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(times_masked(run.out), c.out);
  EXPECT_EQ(list_dir(dir.path()), c.files);
  bool in_sub = std::find(c.pictures.begin(), c.pictures.end(), "sub/x.png") != c.pictures.end();
  EXPECT_EQ(list_dir("sub").size(), in_sub ? 1u : 0u);
  EXPECT_TRUE(list_dir("dir.png").empty());
  EXPECT_EQ(read_file("shot.png"), "\x89PNG\r\n");
  EXPECT_EQ(read_file("later.png"), kGood);
  if (std::find(c.pictures.begin(), c.pictures.end(), "old.png") == c.pictures.end()) {
    EXPECT_EQ(read_file("old.png"), kOldPicture);
  }
  for (const std::string& picture : c.pictures) {
    srfview::Image image(0, 0, {});
    ASSERT_TRUE(srfview_test::decode_png(read_file(picture), image)) << picture;
    EXPECT_EQ(image.width, c.size);
    EXPECT_EQ(image.height, c.size);
  }
}

INSTANTIATE_TEST_SUITE_P(Srfview, Tool, ::testing::ValuesIn(kToolCases), test_support::CaseName());

TEST(Srfview, HelpAndVersionGoToStandardOutput) {
  const std::string version_line = std::string("srfview (mqo2srf) ") + mqo2srf::kVersion + "\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, srfview::kUsage},
      {{"-h"}, srfview::kUsage},
      {{"good.srf", "--he"}, srfview::kUsage},
      {{"--version"}, version_line},
      {{"--version", "none.srf"}, version_line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    TempDir dir;
    srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(list_dir(dir.path()).empty());
  }
}

TEST(Srfview, ShippedSampleConvertedAndDrawn) {
  TempDir dir;
  write_file("box.mqo", read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo"));
  test_support::Outcome converted =
      test_support::launch({.dir = dir.path(), .input = "box\nbox\nok\nn\nx"});
  ASSERT_FALSE(converted.timed_out);
  ASSERT_EQ(read_file("box.srf").rfind("SURF\r\n", 0), 0u);
  constexpr int kSize = 512;
  srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), {"box.srf", "--size", "512"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"box.mqo", "box.png", "box.srf"}));
  srfview::Image image(0, 0, {});
  ASSERT_TRUE(srfview_test::decode_png(read_file("box.png"), image));
  ASSERT_EQ(image.width, kSize);
  ASSERT_EQ(image.height, kSize);
  srfview::Layout layout = srfview::picture_layout(kSize, {});
  for (std::size_t v = 0; v < srfview::kViewCount; ++v) {
    const srfview::Rect& r = layout.drawable[v];
    int covered = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x)
        covered += image.at(x, y) != srfview::kBackground;
    }
    double share = static_cast<double>(covered) / (r.width * r.height);
    // The box fills a cell to its margins in the side views and less in the others.
    EXPECT_GT(share, 0.2) << "view " << v;
    EXPECT_LT(share, 0.8) << "view " << v;
  }
}

struct SampleCase {
  const char* name;
  const char* model;  // in examples/
  std::vector<std::string> options;
};

const SampleCase kSampleCases[] = {
    {"Box", "box.mqo", {}},
    {"PlaneAsStored", "plane.mqo", {}},
    {"PlaneWithItsMirrorFrozen", "plane.mqo", {"--freeze-mirror"}},
};

class Sample : public ::testing::TestWithParam<SampleCase> {};

// The shipped samples, converted by mqo2srf, face outwards: seen from outside, as every
// view sees them, no back of a face shows, so that drawing both sides alike changes no
// pixel of the views.
TEST_P(Sample, ShowsNoBackFromOutside) {
  const SampleCase& c = GetParam();
  TempDir dir;
  write_file(c.model, read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/" + c.model));
  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.end(), {"-q", "-o", "m.srf", c.model});
  test_support::Outcome converted =
      test_support::launch({.arguments = arguments, .dir = dir.path()});
  ASSERT_EQ(converted.status, 0);
  srfview::ParseResult parsed = srfview::parse_surf(read_file("m.srf"));
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_FALSE(parsed.model.faces.empty());
  constexpr int kSize = 256;
  srfview::Image marked = srfview::render_picture(parsed.model, kSize);
  srfview::Image alike = srfview::render_picture(parsed.model, kSize, {.both_sides = true});
  srfview::Layout layout = srfview::render_layout(parsed.model, kSize);
  int differing = 0, drawn = 0;
  for (const srfview::Rect& r : layout.drawable) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        drawn += marked.at(x, y) != srfview::kBackground;
        differing += marked.at(x, y) != alike.at(x, y);
      }
    }
  }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Srfview, Sample, ::testing::ValuesIn(kSampleCases),
                         test_support::CaseName());

// Control characters of the arguments reach standard error as visible escapes, byte for
// byte.
TEST(Srfview, ArgumentsShowTheirControlCharactersAsEscapes) {
  TempDir dir;
  srfview_test::ToolRun run =
      srfview_test::run_srfview(dir.path(), {"m.srf", "-o", "a\x1b]0;x\x07\x7f.jpg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "srfview: -o needs a name ending in .png, the picture's format: "
            "a\\x1b]0;x\\x07\\x7f.jpg (see srfview --help)\n");
}

// Started without some of its standard streams (closed descriptors on POSIX, missing
// handles on Windows), srfview draws a batch of models as it does with all three: the same
// pictures, status and files, whatever its warnings, errors and status lines meet.
struct StreamsCase {
  const char* name;
  std::vector<int> closed;
};

const StreamsCase kStreamsCases[] = {
    {"OutputClosed", {1}},
    {"ErrorsClosed", {2}},
    {"OutputAndErrorsClosed", {1, 2}},
    {"AllClosed", {0, 1, 2}},
};

struct Drawn {
  int status = -1;
  std::vector<std::string> files;
  std::vector<std::string> bytes;  // of the pictures, then of the models
};

Drawn draw_batch(const std::vector<int>& closed) {
  TempDir dir;
  write_file("good.srf", kGood);
  write_file("range.srf", kOutOfRange);
  write_file("bad.srf", kBad);
  test_support::Launch how{.program = SRFVIEW_EXE,
                           .arguments = {"range.srf", "bad.srf", "good.srf", "--size=96"},
                           .dir = dir.path(),
                           .capture_errors = true};
  how.closed_streams = closed;
  test_support::Outcome outcome = test_support::launch(how);
  Drawn drawn{outcome.status, list_dir("."), {}};
  for (const char* file : {"range.png", "good.png", "range.srf", "bad.srf", "good.srf"})
    drawn.bytes.push_back(read_file(file));
  return drawn;
}

class ClosedStandardStreams : public ::testing::TestWithParam<StreamsCase> {};

TEST_P(ClosedStandardStreams, DrawAsWithAllThree) {
  Drawn reference = draw_batch({});
  ASSERT_EQ(reference.status, 2);  // bad.srf fails, the others are drawn
  ASSERT_EQ(reference.files, (std::vector<std::string>{"bad.srf", "good.png", "good.srf",
                                                       "range.png", "range.srf"}));
  Drawn drawn = draw_batch(GetParam().closed);
  EXPECT_EQ(drawn.status, reference.status);
  EXPECT_EQ(drawn.files, reference.files);
  for (std::size_t i = 0; i < reference.bytes.size(); ++i)
    EXPECT_TRUE(drawn.bytes[i] == reference.bytes[i]) << "file " << i << " differs";
}

INSTANTIATE_TEST_SUITE_P(Srfview, ClosedStandardStreams, ::testing::ValuesIn(kStreamsCases),
                         test_support::CaseName());

}  // namespace

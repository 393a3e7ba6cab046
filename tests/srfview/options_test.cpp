// srfview: the command line read the GNU way, and the picture's default name.
#include "srfview/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct OptionsCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string read;  // what was read (shown()), or the error line
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
  *os << c.name;
}

// The options in one line: model, picture, size, edges, help.
std::string shown(const srfview::Options& o) {
  return "model=" + o.model + " picture=" + o.picture + " size=" + std::to_string(o.size) +
         (o.edges ? "" : " no-edges") + (o.help ? " help" : "");
}

const OptionsCase kCases[] = {
    {"ModelOnly", {"m.srf"}, "model=m.srf picture= size=1024"},
    {"SizeAsNextArgument", {"m.srf", "--size", "512"}, "model=m.srf picture= size=512"},
    {"SizeAfterEquals", {"--size=512", "m.srf"}, "model=m.srf picture= size=512"},
    {"SizeShortened", {"--si=64", "m.srf"}, "model=m.srf picture= size=64"},
    {"SizeLargest", {"m.srf", "--size", "4096"}, "model=m.srf picture= size=4096"},
    {"SizeWithLeadingZeros", {"m.srf", "--size=00512"}, "model=m.srf picture= size=512"},
    {"PictureAsNextArgument", {"-o", "p.png", "m.srf"}, "model=m.srf picture=p.png size=1024"},
    {"PictureJoinedToOption", {"m.srf", "-op.png"}, "model=m.srf picture=p.png size=1024"},
    {"PictureLongOption", {"m.srf", "--output=d/p.png"}, "model=m.srf picture=d/p.png size=1024"},
    {"PictureLongOptionShortened",
     {"m.srf", "--out", "p.png"},
     "model=m.srf picture=p.png size=1024"},
    {"PictureExtensionInCapitals", {"m.srf", "-o", "P.PNG"}, "model=m.srf picture=P.PNG size=1024"},
    {"PictureNameLikeAnOption", {"m.srf", "-o", "-x.png"}, "model=m.srf picture=-x.png size=1024"},
    {"NoEdges", {"--no-edges", "m.srf"}, "model=m.srf picture= size=1024 no-edges"},
    {"NoEdgesShortened", {"m.srf", "--no"}, "model=m.srf picture= size=1024 no-edges"},
    {"LastSizeCounts", {"m.srf", "--size=100", "--size", "200"}, "model=m.srf picture= size=200"},
    {"ModelAfterDoubleDash", {"--", "-m.srf"}, "model=-m.srf picture= size=1024"},
    {"OptionAfterDoubleDashIsAName",
     {"m.srf", "--", "--size"},
     "srfview: one model file at a time (see srfview --help)"},
    {"DashAloneIsAName", {"-"}, "model=- picture= size=1024"},
    {"HelpLong", {"m.srf", "--help"}, "model=m.srf picture= size=1024 help"},
    {"HelpShort", {"-h", "-x"}, "model= picture= size=1024 help"},
    {"HelpShortened", {"--h"}, "model= picture= size=1024 help"},
    {"ErrorBeforeHelp",
     {"--size=1", "--help"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"NoModel", {"--size", "512"}, "srfview: no model file given (see srfview --help)"},
    {"NoArguments", {}, "srfview: no model file given (see srfview --help)"},
    {"EmptyModelName", {""}, "srfview: an empty argument is no file name (see srfview --help)"},
    {"TwoModels", {"a.srf", "b.srf"}, "srfview: one model file at a time (see srfview --help)"},
    {"UnknownLongOption",
     {"m.srf", "--colour"},
     "srfview: unknown option --colour (see srfview --help)"},
    {"UnknownShortOption", {"m.srf", "-x"}, "srfview: unknown option -x (see srfview --help)"},
    {"LongOptionWithoutName", {"m.srf", "--=1"}, "srfview: unknown option -- (see srfview --help)"},
    {"LongerThanTheOption",
     {"m.srf", "--sizes=100"},
     "srfview: unknown option --sizes (see srfview --help)"},
    {"ValueForOptionWithout",
     {"m.srf", "--no-edges=yes"},
     "srfview: --no-edges takes no value (see srfview --help)"},
    {"SizeMissing",
     {"m.srf", "--size"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"SizeEmptyAfterEquals",
     {"m.srf", "--size="},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"SizeTooSmall",
     {"m.srf", "--size", "63"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"SizeTooLarge",
     {"m.srf", "--size=4097"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"SizeNotANumber",
     {"m.srf", "--size", "1e3"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"SizeNegative",
     {"m.srf", "--size", "-512"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"SizeHuge",
     {"m.srf", "--size", "99999999999999999999"},
     "srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)"},
    {"PictureMissing", {"m.srf", "-o"}, "srfview: -o needs a file name (see srfview --help)"},
    {"PictureEmpty",
     {"m.srf", "--output="},
     "srfview: --output needs a file name (see srfview --help)"},
    {"PictureOfAnotherFormat",
     {"m.srf", "-o", "out.jpg"},
     "srfview: -o needs a name ending in .png, the picture's format: out.jpg (see srfview --help)"},
    {"PictureWithoutExtension",
     {"m.srf", "--output", "out"},
     "srfview: --output needs a name ending in .png, the picture's format: out (see srfview "
     "--help)"},
    {"PictureExtensionNotAtTheEnd",
     {"m.srf", "-o", "out.png.txt"},
     "srfview: -o needs a name ending in .png, the picture's format: out.png.txt (see srfview "
     "--help)"},
};

class Options : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(Options, ReadOrRefused) {
  srfview::Options options;
  std::string error;
  bool ok = srfview::read_options(GetParam().arguments, options, error);
  EXPECT_EQ(ok ? shown(options) : error, GetParam().read);
  EXPECT_EQ(ok, error.empty());
}

INSTANTIATE_TEST_SUITE_P(Srfview, Options, ::testing::ValuesIn(kCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Options, DefaultPictureNameReplacesTheExtension) {
  EXPECT_EQ(srfview::default_picture_name("m.srf"), "m.png");
  EXPECT_EQ(srfview::default_picture_name("dir/m.v2.srf"), "dir/m.v2.png");
  EXPECT_EQ(srfview::default_picture_name("model"), "model.png");
  EXPECT_EQ(srfview::default_picture_name("dir.d/model"), "dir.d/model.png");
  EXPECT_EQ(srfview::default_picture_name(".hidden"), ".hidden.png");
  EXPECT_EQ(srfview::default_picture_name("dir/.hidden"), "dir/.hidden.png");
}

TEST(Options, HelpSaysWhichWayEachViewLooks) {
  std::string help = srfview::kUsage;
  EXPECT_EQ(
      help.rfind("usage: srfview MODEL.srf [-o PICTURE.png] [--size PIXELS] [--no-edges]\n", 0),
      0u);
  for (const char* view : {"FRONT        seen from +Z: +X to the right, +Y up",
                           "RIGHT        the right side, seen from +X",
                           "TOP          seen from +Y: +X to the right, the front (+Z) at the "
                           "bottom"})
    EXPECT_NE(help.find(view), std::string::npos) << view;
}

}  // namespace

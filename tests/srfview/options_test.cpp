// srfview: the command line read the GNU way, and the picture's default name.
#include "srfview/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cases.h"

namespace {

struct OptionsCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string read;  // what was read (shown()), or the error line
};

// The options in one line: models, picture, size, and the flags that are set.
std::string shown(const srfview::Options& o) {
  std::string models;
  for (const std::string& model : o.models)
    models += (models.empty() ? "" : ",") + model;
  return "model=" + models + " picture=" + o.picture + " size=" + std::to_string(o.size) +
         (o.edges ? "" : " no-edges") + (o.both_sides ? " both-sides" : "") +
         (o.quiet ? " quiet" : "") + (o.help ? " help" : "") + (o.version ? " version" : "");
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
     "model=m.srf,--size picture= size=1024"},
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
    {"TwoModels", {"a.srf", "b.srf"}, "model=a.srf,b.srf picture= size=1024"},
    {"ModelsAmongOptions",
     {"c.srf", "--size=64", "a.srf", "-q", "b.srf"},
     "model=c.srf,a.srf,b.srf picture= size=64 quiet"},
    {"SameModelTwice", {"a.srf", "a.srf"}, "model=a.srf,a.srf picture= size=1024"},
    {"PictureWithTwoModels",
     {"-o", "p.png", "a.srf", "b.srf"},
     "srfview: -o takes exactly one model (see srfview --help)"},
    {"PictureWithoutModel", {"-o", "p.png"}, "srfview: no model file given (see srfview --help)"},
    {"QuietShort", {"-q", "m.srf"}, "model=m.srf picture= size=1024 quiet"},
    {"QuietLong", {"m.srf", "--quiet"}, "model=m.srf picture= size=1024 quiet"},
    {"QuietShortened", {"m.srf", "--q"}, "model=m.srf picture= size=1024 quiet"},
    {"QuietBundledWithPicture", {"-qop.png", "m.srf"}, "model=m.srf picture=p.png size=1024 quiet"},
    {"QuietBundledThenPicture",
     {"-qo", "p.png", "m.srf"},
     "model=m.srf picture=p.png size=1024 quiet"},
    {"QuietTwice", {"-qq", "m.srf"}, "model=m.srf picture= size=1024 quiet"},
    {"HelpAfterQuiet", {"-qh"}, "model= picture= size=1024 quiet help"},
    {"UnknownLetterAfterQuiet",
     {"-qx", "m.srf"},
     "srfview: unknown option -x (see srfview --help)"},
    {"BothSides", {"--both-sides", "m.srf"}, "model=m.srf picture= size=1024 both-sides"},
    {"BothSidesShortened", {"m.srf", "--b"}, "model=m.srf picture= size=1024 both-sides"},
    {"ValueForBothSides",
     {"m.srf", "--both-sides=1"},
     "srfview: --both-sides takes no value (see srfview --help)"},
    {"Version", {"--version", "-x"}, "model= picture= size=1024 version"},
    {"VersionShortened", {"--v"}, "model= picture= size=1024 version"},
    // Text from the arguments in a message shows its control characters as escapes.
    {"UnknownOptionWithEscape",
     {"m.srf", "--\x1b]0;x\a"},
     "srfview: unknown option --\\x1b]0;x\\x07 (see srfview --help)"},
    {"PictureNameWithLineFeed",
     {"m.srf", "-o", "a\nb.jpg"},
     "srfview: -o needs a name ending in .png, the picture's format: a\\nb.jpg (see srfview "
     "--help)"},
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

INSTANTIATE_TEST_SUITE_P(Srfview, Options, ::testing::ValuesIn(kCases), test_support::CaseName());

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
  EXPECT_EQ(help.rfind("usage: srfview [OPTIONS] MODEL.srf...\n", 0), 0u);
  for (const char* view : {"FRONT (+Z)   seen from +Z: +X to the right, +Y up",
                           "SIDE (+X)    seen from +X: -Z to the right, +Y up",
                           "TOP (+Y)     seen from +Y: +X to the right, +Z down",
                           "PERSPECTIVE  seen from the +X +Y +Z side"})
    EXPECT_NE(help.find(view), std::string::npos) << view;
  // Every option the reader takes is in it.
  for (const char* option : {"-o, --output=", "--size=", "--no-edges", "--both-sides",
                             "-q, --quiet", "-h, --help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(KeyWait, OnlyAConsoleWindowOfTheProgramsOwnWaitsAndOnlyWithModels) {
  struct Case {
    bool models;
    std::uint32_t processes;
    bool waits;
  } cases[] = {
      {true, 1, true},    // files dropped on the icon: the window is the program's alone
      {true, 2, false},   // started from a command prompt or a script
      {true, 3, false},   // a script under a command prompt
      {true, 0, false},   // no console, or no such count (POSIX)
      {false, 1, false},  // a usage error or --help that names no model
      {false, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(srfview::waits_for_key(c.models, c.processes), c.waits)
        << c.models << " models, " << c.processes << " processes";
}

}  // namespace

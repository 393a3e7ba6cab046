// The command line through the real executable: for each command line, what it prints on
// standard output and standard error, its exit status and the files it leaves, byte for
// byte (the conversion times masked). Runs on both systems, under wine on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cli/messages.h"
#include "generated/mqo2srf_version.h"
#include "platform/text_file.h"
#include "tests/support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using test_support::read_file;

std::string golden(const char* file) {
  return read_file(test_support::golden_path(file));
}

const std::string kBox = read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo");
// Half an aeroplane, mirrored in X with connected halves; the README shows it both ways.
const std::string kPlane = read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/plane.mqo");
const std::string kTranslucent = golden("TwoMaterialsTranslucent.mqo");
const std::string kTranslucentSurf = golden("TwoMaterialsTranslucent.srf");
const std::string kOld = "a SURF file of an earlier run\n";

// "ソ" is a character whose second byte in Shift_JIS is that of '\'.
const std::string kJapanese = "箱 モデル";
const std::string kSo = "ソ";
#ifdef _WIN32
const int kNoSuchFile = ERROR_FILE_NOT_FOUND;
const int kIsADirectory = ERROR_DIRECTORY;
#else
const int kNoSuchFile = ENOENT;
const int kIsADirectory = EISDIR;
#endif

std::string box_line(const std::string& model, const std::string& surf) {
  return model + " -> " + surf + ": 11 vertices, 7 faces, 2 materials (* ms)\n";
}

std::string translucent_line(const std::string& model, const std::string& surf) {
  return model + " -> " + surf + ": 4 vertices, 2 faces, 2 materials (* ms)\n";
}

std::string usage_error(const std::string& what) {
  return std::string("mqo2srf: ") + what + cli::kSeeHelp + "\n";
}

using Files = std::vector<std::pair<std::string, std::string>>;

struct CommandCase {
  const char* name;
  Files files;  // written before the run; a name ending in '/' is made as a directory
  std::vector<std::string> arguments;
  std::string output;  // standard output, each time as "(* ms)"
  std::string errors;  // standard error
  int status;
  std::vector<std::string> left;  // the directory afterwards, sorted
  Files contents;                 // files afterwards, byte for byte
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kNotMqo = "Hello world\nThis is no model.\n";

// What the SURF file lacks of what the modeller shows: a mirrored object, a hidden one (its
// name Shift_JIS, "隠し") and a subdivided one.
const std::string kModelHead =
    "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n\t\"red\" col(1.000 0.000 0.000 "
    "1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\n}\n";
const std::string kMirroredObject =
    "Object \"wing\" {\n\tmirror 1\n\tmirror_axis 1\n\tvertex 3 {\n\t\t1.0000 0.0000 0.0000\n"
    "\t\t2.0000 0.0000 0.0000\n\t\t1.0000 1.0000 0.0000\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(0)\n"
    "\t}\n}\n";
const std::string kHiddenName = "\x89\x42\x82\xb5";
const std::string kFeatures =
    kModelHead + kMirroredObject + "Object \"" + kHiddenName +
    "\" {\n\tvisible 0\n\tvertex 3 {\n\t\t0.0000 5.0000 0.0000\n\t\t1.0000 5.0000 0.0000\n"
    "\t\t0.0000 6.0000 0.0000\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n"
    "Object \"smooth\" {\n\tpatch 3\n\tvertex 3 {\n\t\t0.0000 0.0000 3.0000\n"
    "\t\t1.0000 0.0000 3.0000\n\t\t0.0000 1.0000 3.0000\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(0)\n"
    "\t}\n}\nEof\n";
const std::string kMirroredWarning =
    "mqo2srf: f.mqo:8: warning: object \"wing\" is mirrored (X); only its stored half is "
    "converted; --freeze-mirror converts the whole\n";
const std::string kHiddenWarning = "mqo2srf: f.mqo:20: warning: object \"" + kHiddenName +
                                   "\" is hidden; it is converted like a visible one; "
                                   "--skip-hidden leaves it out\n";
const std::string kSubdividedWarning =
    "mqo2srf: f.mqo:31: warning: object \"smooth\" is subdivided (patch 3); only its control "
    "cage is converted, not the smooth surface\n";
// The wing whole: its copy negates X and lists the face's vertices the other way round.
const std::string kFrozenSurf = test_support::crlf(
    "SURF\nV 1.000 0.000 0.000 R\nV 2.000 0.000 0.000 R\nV 1.000 1.000 0.000 R\n"
    "V -1.000 0.000 0.000 R\nV -2.000 0.000 0.000 R\nV -1.000 1.000 0.000 R\n"
    "V 0.000 5.000 0.000 R\nV 1.000 5.000 0.000 R\nV 0.000 6.000 0.000 R\n"
    "V 0.000 0.000 3.000 R\nV 1.000 0.000 3.000 R\nV 0.000 1.000 3.000 R\n"
    "F\nC 992\nV 0 1 2\nE\nF\nC 992\nV 5 4 3\nE\nF\nC 992\nV 9 10 11\nE\nF\nC 31\nV 6 7 8\nE\n"
    "E");
// A binary vertex chunk whose counts disagree on line 21, after the mirrored object, whose
// copy has four lines more.
const std::string kBadAfterMirror =
    kModelHead + kMirroredObject +
    "Object \"bad\" {\n\tBVertex 1 {\n\t\tVector 2 [24]\n\t\tabcdefghijkl\n\t}\n}\nEof\n";

std::string features_line(int vertices, int faces) {
  return "f.mqo -> f.srf: " + std::to_string(vertices) + " vertices, " + std::to_string(faces) +
         " faces, 1 material (* ms)\n";
}

const CommandCase kCases[] = {
    {"OneModel",
     {{"box.mqo", kBox}},
     {"box.mqo"},
     box_line("box.mqo", "box.srf"),
     "",
     0,
     {"box.mqo", "box.srf"},
     {}},
    {"SeveralModelsInTheirOrder",
     {{"t.mqo", kTranslucent}, {"box.mqo", kBox}},
     {"t.mqo", "box.mqo"},
     translucent_line("t.mqo", "t.srf") + box_line("box.mqo", "box.srf"),
     "",
     0,
     {"box.mqo", "box.srf", "t.mqo", "t.srf"},
     {{"t.srf", kTranslucentSurf}}},
    {"OutputSeparate",
     {{"t.mqo", kTranslucent}},
     {"-o", "out.srf", "t.mqo"},
     translucent_line("t.mqo", "out.srf"),
     "",
     0,
     {"out.srf", "t.mqo"},
     {{"out.srf", kTranslucentSurf}}},
    {"OutputLongWithEquals",
     {{"t.mqo", kTranslucent}},
     {"--output=out.srf", "t.mqo"},
     translucent_line("t.mqo", "out.srf"),
     "",
     0,
     {"out.srf", "t.mqo"},
     {{"out.srf", kTranslucentSurf}}},
    {"OutputLongSeparate",
     {{"t.mqo", kTranslucent}},
     {"t.mqo", "--output", "out.srf"},
     translucent_line("t.mqo", "out.srf"),
     "",
     0,
     {"out.srf", "t.mqo"},
     {{"out.srf", kTranslucentSurf}}},
    {"ExistingSurfWithoutForceIsLeftAlone",
     {{"t.mqo", kTranslucent}, {"t.srf", kOld}, {"box.mqo", kBox}},
     {"t.mqo", "box.mqo"},
     box_line("box.mqo", "box.srf"),
     "mqo2srf: t.srf: already exists (-f overwrites it)\n",
     2,
     {"box.mqo", "box.srf", "t.mqo", "t.srf"},
     {{"t.srf", kOld}}},
    {"OutputNamesADirectory",
     {{"t.mqo", kTranslucent}, {"out/", ""}},
     {"-f", "-o", "out", "t.mqo"},
     "",
     "mqo2srf: out: is a directory\n",
     2,
     {"out", "t.mqo"},
     {}},
    {"ForceOverwrites",
     {{"t.mqo", kTranslucent}, {"t.srf", kOld}},
     {"-f", "t.mqo"},
     translucent_line("t.mqo", "t.srf"),
     "",
     0,
     {"t.mqo", "t.srf"},
     {{"t.srf", kTranslucentSurf}}},
    {"MissingModelAndTheOthersGoOn",
     {{"box.mqo", kBox}},
     {"none.mqo", "box.mqo"},
     box_line("box.mqo", "box.srf"),
     "mqo2srf: none.mqo: cannot open: " + platform::file_error_text(kNoSuchFile) + "\n",
     2,
     {"box.mqo", "box.srf"},
     {}},
    {"NotAnMqoDocument",
     {{"notes.txt", kNotMqo}},
     {"notes.txt"},
     "",
     "mqo2srf: notes.txt:1: error 1: not an MQO document: no \"Metasequoia Document\" header "
     "line before this line: \"Hello world\"\n",
     2,
     {"notes.txt"},
     {}},
    {"NoObject",
     {{"m.mqo", golden("NoObject.mqo")}},
     {"m.mqo"},
     "",
     "mqo2srf: m.mqo: error 1: no object in the document\n",
     2,
     {"m.mqo"},
     {}},
    {"NoEndLine",
     {{"m.mqo", golden("NoEofLine.mqo")}},
     {"m.mqo"},
     "",
     "mqo2srf: m.mqo: error 1: no \"Eof\" end line\n",
     2,
     {"m.mqo"},
     {}},
    {"ColourValueTooLong",
     {{"m.mqo", golden("ColourValueOfFiveCharacters.mqo")}},
     {"m.mqo"},
     "",
     "mqo2srf: m.mqo:5: error 4: colour value of more than 4 characters (decimal point aside): "
     "\"0.5648\"\n",
     2,
     {"m.mqo"},
     {}},
    {"WorkFileBlockedByADirectory",
     {{"t.mqo", kTranslucent}, {"face.$$$/", ""}},
     {"t.mqo"},
     "",
     "mqo2srf: face.$$$: error 2: work file cannot be created or written: " +
         platform::file_error_text(kIsADirectory) + " (converting t.mqo)\n",
     2,
     {"face.$$$", "t.mqo"},
     {}},
    {"NamesWithBlanksAndJapanese",
     {{"my box.mqo", kBox}, {kJapanese + ".mqo", kTranslucent}, {kSo + ".mqo", kBox}},
     {"my box.mqo", kJapanese + ".mqo", kSo + ".mqo"},
     box_line("my box.mqo", "my box.srf") +
         translucent_line(test_support::shown_name(kJapanese + ".mqo"),
                          test_support::shown_name(kJapanese + ".srf")) +
         box_line(test_support::shown_name(kSo + ".mqo"), test_support::shown_name(kSo + ".srf")),
     "",
     0,
     {"my box.mqo", "my box.srf", kJapanese + ".mqo", kJapanese + ".srf", kSo + ".mqo",
      kSo + ".srf"},
     {{kJapanese + ".srf", kTranslucentSurf}}},
    {"NameWithALeadingDashAfterTheEndOfOptions",
     {{"-q.mqo", kBox}},
     {"--", "-q.mqo"},
     box_line("-q.mqo", "-q.srf"),
     "",
     0,
     {"-q.mqo", "-q.srf"},
     {}},
    {"QuietPrintsErrorsOnly",
     {{"box.mqo", kBox}, {"m.mqo", golden("NoObject.mqo")}},
     {"-q", "box.mqo", "m.mqo"},
     "",
     "mqo2srf: m.mqo: error 1: no object in the document\n",
     2,
     {"box.mqo", "box.srf", "m.mqo"},
     {}},
    {"UnknownOptionConvertsNothing",
     {{"box.mqo", kBox}},
     {"box.mqo", "--frobnicate"},
     "",
     usage_error("unknown option --frobnicate"),
     1,
     {"box.mqo"},
     {}},
    {"OptionsWithoutModel", {}, {"-f"}, "", usage_error("no model given"), 1, {}, {}},
    {"OutputWithTwoModels",
     {{"box.mqo", kBox}},
     {"-o", "x.srf", "box.mqo", "box.mqo"},
     "",
     usage_error("-o takes exactly one model"),
     1,
     {"box.mqo"},
     {}},
    {"WarningsOfWhatTheSurfFileLacks",
     {{"f.mqo", kFeatures}},
     {"f.mqo"},
     features_line(9, 3),
     kMirroredWarning + kHiddenWarning + kSubdividedWarning,
     0,
     {"f.mqo", "f.srf"},
     {}},
    {"QuietKeepsTheWarningsQuiet",
     {{"f.mqo", kFeatures}},
     {"-q", "f.mqo"},
     "",
     "",
     0,
     {"f.mqo", "f.srf"},
     {}},
    {"FreezeMirror",
     {{"f.mqo", kFeatures}},
     {"--freeze-mirror", "f.mqo"},
     features_line(12, 4),
     kHiddenWarning + kSubdividedWarning,
     0,
     {"f.mqo", "f.srf"},
     {{"f.srf", kFrozenSurf}}},
    {"SkipHidden",
     {{"f.mqo", kFeatures}},
     {"--skip-hidden", "f.mqo"},
     features_line(6, 2),
     kMirroredWarning + kSubdividedWarning,
     0,
     {"f.mqo", "f.srf"},
     {}},
    {"ShippedMirroredSampleWhole",
     {{"plane.mqo", kPlane}},
     {"--freeze-mirror", "plane.mqo"},
     "plane.mqo -> plane.srf: 63 vertices, 46 faces, 3 materials (* ms)\n",
     "",
     0,
     {"plane.mqo", "plane.srf"},
     {}},
    {"FailingCopyNamesTheModelsLine",
     {{"b.mqo", kBadAfterMirror}},
     {"--freeze-mirror", "b.mqo"},
     "",
     "mqo2srf: b.mqo:21: error 1: binary vertex chunk: counts disagree (BVertex 1, Vector 2 "
     "[24], 12 bytes a vertex)\n",
     2,
     {"b.mqo"},
     {}},
    {"CopyNeverReplacesTheModel",
     {{"f.mqo", kFeatures}},
     {"--skip-hidden", "-f", "-o", "f.mqo", "f.mqo"},
     "",
     "mqo2srf: f.mqo: cannot create: it is the model itself\n",
     2,
     {"f.mqo"},
     {}},
    {"Help", {{"box.mqo", kBox}}, {"--help", "box.mqo"}, cli::kUsage, "", 0, {"box.mqo"}, {}},
    {"Version",
     {},
     {"--version"},
     std::string("mqo2srf ") + mqo2srf::kVersion + "\n",
     "",
     0,
     {},
     {}},
};

// Every conversion time, which the clock decides, as "(* ms)".
std::string mask_times(const std::string& output) {
  static const std::regex time(R"(\(\d+ ms\))");
  return std::regex_replace(output, time, "(* ms)");
}

class CommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, PrintsExitsAndLeavesWhatItShould) {
  const CommandCase& c = GetParam();
  test_support::TempDir dir;
  for (const auto& [name, bytes] : c.files) {
    if (name.ends_with('/')) {
      ASSERT_TRUE(test_support::make_directory(name.substr(0, name.size() - 1)));
    } else {
      test_support::write_file(name, bytes);
    }
  }
  test_support::Outcome run = test_support::launch({.arguments = c.arguments,
                                                    .dir = dir.path(),
                                                    .input_kind = test_support::Input::kClosed,
                                                    .capture_errors = true});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(mask_times(run.output), mask_times(c.output));
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, c.status);
  std::vector<std::string> left = c.left;
  std::sort(left.begin(), left.end());
  EXPECT_EQ(test_support::list_dir("."), left);
  for (const auto& [name, bytes] : c.contents)
    EXPECT_TRUE(read_file(name) == bytes) << name << " holds other bytes";
  for (const auto& [name, bytes] : c.files) {
    if (name.ends_with(".mqo") || name.ends_with(".txt")) {
      EXPECT_TRUE(read_file(name) == bytes) << "the model " << name << " changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace

// The command line through the real executable: for each command line, what it prints on
// standard output and standard error, its exit status and the files it leaves, byte for
// byte (the conversion times masked). Runs on both systems, under wine on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cli/messages.h"
#include "core/own_files.h"
#include "generated/mqo2srf_version.h"
#include "platform/text_file.h"
#include "tests/support/cases.h"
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

// The closing line of a batch of more than one model.
std::string batch_line(int models, int failed) {
  return std::to_string(models) + " models: " + std::to_string(models - failed) + " converted, " +
         std::to_string(failed) + " failed\n";
}

std::string usage_error(const std::string& what) {
  return std::string("mqo2srf: ") + what + cli::kSeeHelp + "\n";
}

using Files = std::vector<std::pair<std::string, std::string>>;

struct CommandCase {
  std::string name;
  Files files;  // written before the run; a name ending in '/' is made as a directory
  std::vector<std::string> arguments;
  std::string output;  // standard output, each time as "(* ms)"
  std::string errors;  // standard error
  int status;
  // The directory afterwards, sorted, a directory as "name/" followed by what it holds.
  std::vector<std::string> left;
  Files contents;         // files afterwards, byte for byte
  Files hard_links = {};  // made after the files: each name, then the file it links to
  // Of the run; on POSIX the locale decides the character set of the lines.
  test_support::Environment environment = test_support::kUtf8Locale;
};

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
const std::string kHiddenWarning = "mqo2srf: f.mqo:20: warning: object \"" +
                                   test_support::as_command_line_shows(kHiddenName) +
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

// A triangle object with the attribute lines `attributes`.
std::string small_object(const std::string& name, const std::string& attributes) {
  return "Object \"" + name + "\" {\n" + attributes +
         "\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n"
         "\t}\n}\n";
}
// Several objects of two kinds of lack, one of a third.
const std::string kManyOfAKind =
    kModelHead + kMirroredObject + small_object("h1", "\tvisible 0\n") +
    small_object("h2", "\tvisible 0\n") + small_object("s1", "\tpatch 3\n") +
    small_object("h3", "\tvisible 0\n") + small_object("s2", "\tpatch 1\n") + "Eof\n";
const std::string kThreeHiddenWarning =
    "mqo2srf: f.mqo: warning: 3 objects are hidden; they are converted like visible ones; "
    "--skip-hidden leaves them out\n";
const std::string kTwoSubdividedWarning =
    "mqo2srf: f.mqo: warning: 2 objects are subdivided (patch); only their control cages are "
    "converted\n";
// A mirror that a rotation moves, on lines 7 to 9.
const std::string kTurnedMirror =
    kModelHead + small_object("turned", "\tmirror 1\n\trotation 0 90 0\n") + "Eof\n";
// One subdivided object, named `name`, with its warning on line 5, in a document whose header
// holds `header_line`.
std::string subdivided_object(const std::string& header_line, const std::string& name) {
  return "Metasequoia Document\nFormat Text Ver 1.1\n" + header_line + "\nObject \"" + name +
         "\" {\n\tpatch 3\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 1 {\n"
         "\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
}

std::string subdivided_warning(const std::string& shown_name) {
  return "mqo2srf: s.mqo:5: warning: object \"" + shown_name +
         "\" is subdivided (patch 3); only its control cage is converted, not the smooth "
         "surface\n";
}

const std::string kSubdividedLine = "s.mqo -> s.srf: 3 vertices, 1 face, 0 materials (* ms)\n";
const test_support::Environment kShiftJisLocale = {{"LC_ALL", "ja_JP.SJIS"}};
// 右目, in Shift_JIS
const std::string kRightEye = "\x89\x45\x96\xda";

// A face chunk that declares three faces and holds one.
const std::string kFaceMissing =
    "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n"
    "\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 3 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";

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
     batch_line(2, 0),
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
    {"ExistingSurfWithoutForceIsLeftAlone",
     {{"t.mqo", kTranslucent}, {"t.srf", kOld}, {"box.mqo", kBox}},
     {"t.mqo", "box.mqo"},
     box_line("box.mqo", "box.srf"),
     "mqo2srf: t.srf: already exists (-f overwrites it)\n" + batch_line(2, 1),
     2,
     {"box.mqo", "box.srf", "t.mqo", "t.srf"},
     {{"t.srf", kOld}}},
    {"OutputNamesADirectory",
     {{"t.mqo", kTranslucent}, {"out/", ""}},
     {"-f", "-o", "out", "t.mqo"},
     "",
     "mqo2srf: out: is a directory\n",
     2,
     {"out/", "t.mqo"},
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
     "mqo2srf: none.mqo: cannot open: " + platform::file_error_text(kNoSuchFile) + "\n" +
         batch_line(2, 1),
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
     // Each value of the material chunk that is too long, with how to write it.
     "mqo2srf: m.mqo:5: error 4: colour value of more than 4 characters (decimal point "
     "aside): \"0.5648\"; round it to 3 decimals, as 0.565\n"
     "mqo2srf: m.mqo:5: error 4: colour value of more than 4 characters (decimal point "
     "aside): \"0.5648\"; round it to 3 decimals, as 0.565\n"
     "mqo2srf: m.mqo:5: error 4: colour value of more than 4 characters (decimal point "
     "aside): \"0.5648\"; round it to 3 decimals, as 0.565\n",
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
     {"face.$$$/", "t.mqo"},
     {}},
    {"WorkFilesGoBesideTheSurfFile",
     {{"face.$$$/", ""}, {"sub/", ""}, {"sub/t.mqo", kTranslucent}},
     {"sub/t.mqo"},
     translucent_line("sub/t.mqo", "sub/t.srf"),
     "",
     0,
     {"face.$$$/", "sub/", "sub/t.mqo", "sub/t.srf"},
     {{"sub/t.srf", kTranslucentSurf}}},
    {"WorkFileBlockedBesideTheSurfFile",
     {{"t.mqo", kTranslucent}, {"sub/", ""}, {"sub/face.$$$/", ""}},
     {"-o", "sub/t.srf", "t.mqo"},
     "",
     "mqo2srf: sub/face.$$$: error 2: work file cannot be created or written: " +
         platform::file_error_text(kIsADirectory) + " (converting t.mqo)\n",
     2,
     {"sub/", "sub/face.$$$/", "t.mqo"},
     {}},
    {"FacesLeftOverStayBesideTheSurfFile",
     {{"m.mqo", kFaceMissing}, {"sub/", ""}},
     {"-o", "sub/m.srf", "m.mqo"},
     "m.mqo -> sub/m.srf: 3 vertices, 1 face, 0 materials (* ms)\n",
     "mqo2srf: m.mqo: warning: wrote 1 of the 3 faces the face chunks declare; sub/face.$$$, "
     "sub/facd.$$$ and sub/vern.$$$ hold the others\n",
     0,
     {"m.mqo", "sub/", "sub/facd.$$$", "sub/face.$$$", "sub/m.srf", "sub/vern.$$$"},
     {}},
    {"QuietKeepsTheFacesLeftOverQuiet",
     {{"m.mqo", kFaceMissing}},
     {"-q", "m.mqo"},
     "",
     "",
     0,
     {"facd.$$$", "face.$$$", "m.mqo", "m.srf", "vern.$$$"},
     {}},
    {"NamesWithBlanksAndJapanese",
     {{"my box.mqo", kBox}, {kJapanese + ".mqo", kTranslucent}, {kSo + ".mqo", kBox}},
     {"my box.mqo", kJapanese + ".mqo", kSo + ".mqo"},
     box_line("my box.mqo", "my box.srf") +
         translucent_line(test_support::shown_name(kJapanese + ".mqo"),
                          test_support::shown_name(kJapanese + ".srf")) +
         box_line(test_support::shown_name(kSo + ".mqo"), test_support::shown_name(kSo + ".srf")),
     batch_line(3, 0),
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
    {"OneLineForEachKindOfLack",
     {{"f.mqo", kManyOfAKind}},
     {"f.mqo"},
     features_line(18, 6),
     kMirroredWarning + kThreeHiddenWarning + kTwoSubdividedWarning,
     0,
     {"f.mqo", "f.srf"},
     {}},
    {"OneLineForEachKindOfLackLeft",
     {{"f.mqo", kManyOfAKind}},
     {"--skip-hidden", "f.mqo"},
     features_line(9, 3),
     kMirroredWarning + kTwoSubdividedWarning,
     0,
     {"f.mqo", "f.srf"},
     {}},
    {"MirrorThatCannotBeFrozenSaysWhy",
     {{"k.mqo", kTurnedMirror}},
     {"--freeze-mirror", "k.mqo"},
     "k.mqo -> k.srf: 3 vertices, 1 face, 1 material (* ms)\n",
     "mqo2srf: k.mqo:8: warning: object \"turned\" is mirrored (X); only its stored half is "
     "converted; its rotation, translation or local frame moves the mirror planes\n",
     0,
     {"k.mqo", "k.srf"},
     {}},
    {"BatchOfWarningsAndFailures",
     {{"f.mqo", kManyOfAKind}, {"m.mqo", golden("NoObject.mqo")}, {"k.mqo", kTurnedMirror}},
     {"-f", "f.mqo", "m.mqo", "none.mqo", "k.mqo"},
     features_line(18, 6) + "k.mqo -> k.srf: 3 vertices, 1 face, 1 material (* ms)\n",
     kMirroredWarning + kThreeHiddenWarning + kTwoSubdividedWarning +
         "mqo2srf: m.mqo: error 1: no object in the document\n"
         "mqo2srf: none.mqo: cannot open: " +
         platform::file_error_text(kNoSuchFile) +
         "\n"
         "mqo2srf: k.mqo:8: warning: object \"turned\" is mirrored (X); only its stored half is "
         "converted; --freeze-mirror converts the whole\n" +
         batch_line(4, 2),
     2,
     {"f.mqo", "f.srf", "k.mqo", "k.srf", "m.mqo"},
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
    // The command line's lines come in one character set, the locale's (on Windows the
    // console's, and Shift_JIS on a pipe); texts of a model are decoded from Shift_JIS, or
    // from UTF-8 where the document says "CodePage utf8"; control characters are escapes.
    {"ShiftJisNamesOfAModel",
     {{"s.mqo", subdivided_object("", kRightEye)}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning(test_support::as_command_line_shows(kRightEye)),
     0,
     {"s.mqo", "s.srf"},
     {}},
    {"Utf8NamesOfADocumentInUtf8",
     {{"s.mqo", subdivided_object("CodePage utf8", "右目")}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning(test_support::as_command_line_shows(kRightEye)),
     0,
     {"s.mqo", "s.srf"},
     {}},
    {"ShiftJisLocaleShowsShiftJis",
     {{"s.mqo", subdivided_object("CodePage utf8", "右目")}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning(kRightEye),
     0,
     {"s.mqo", "s.srf"},
     {},
     {},
     kShiftJisLocale},
    {"CharacterThatShiftJisLacksIsAnEscape",
     {{"s.mqo", subdivided_object("CodePage utf8", "caf\xc3\xa9")}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning("caf\\u00e9"),
     0,
     {"s.mqo", "s.srf"},
     {},
     {},
     kShiftJisLocale},
    {"ControlCharactersOfAnObjectName",
     {{"s.mqo", subdivided_object("", "o\x1b]0;PWNED\x07")}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning("o\\x1b]0;PWNED\\x07"),
     0,
     {"s.mqo", "s.srf"},
     {}},
    {"ControlOfTheC1RangeInUtf8",
     {{"s.mqo", subdivided_object("CodePage utf8",
                                  "a\xc2\x9b"
                                  "31mb")}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning("a\\u009b31mb"),
     0,
     {"s.mqo", "s.srf"},
     {}},
    {"LeadByteOfTheC1RangeIsNoControl",
     {{"s.mqo", subdivided_object("", "\x9b\x40")}},
     {"s.mqo"},
     kSubdividedLine,
     subdivided_warning(test_support::as_command_line_shows("\x9b\x40")),
     0,
     {"s.mqo", "s.srf"},
     {}},
    {"ControlCharactersOfQuotedText",
     {{"m.mqo", "\x1b[2J\x1b]0;PWNED\x07 Hello\n"}},
     {"m.mqo"},
     "",
     "mqo2srf: m.mqo:1: error 1: not an MQO document: no \"Metasequoia Document\" header "
     "line before this line: \"\\x1b[2J\\x1b]0;PWNED\\x07 Hello\"\n",
     2,
     {"m.mqo"},
     {}},
#ifndef _WIN32
    {"ControlCharactersOfFileNames",
     {{"a\nb.mqo", kBox}},
     {"a\nb.mqo", "\x1b]0;x\x07.mqo"},
     box_line("a\\nb.mqo", "a\\nb.srf"),
     "mqo2srf: \\x1b]0;x\\x07.mqo: cannot open: " + platform::file_error_text(kNoSuchFile) + "\n" +
         batch_line(2, 1),
     2,
     {"a\nb.mqo", "a\nb.srf"},
     {}},
    {"NameOfAnotherCharacterSetIsAnEscape",
     {{"\x94\xa0.mqo", kBox}},
     {"\x94\xa0.mqo"},
     box_line("\\x94\\xa0.mqo", "\\x94\\xa0.srf"),
     "",
     0,
     {"\x94\xa0.mqo", "\x94\xa0.srf"},
     {}},
    {"NameInAShiftJisLocale",
     {{"\x94\xa0.mqo", kBox}},
     {"\x94\xa0.mqo"},
     box_line("\x94\xa0.mqo", "\x94\xa0.srf"),
     "",
     0,
     {"\x94\xa0.mqo", "\x94\xa0.srf"},
     {},
     {},
     kShiftJisLocale},
#endif
    {"Help", {{"box.mqo", kBox}}, {"--help", "box.mqo"}, cli::kUsage, "", 0, {"box.mqo"}, {}},
    {"ShortHelp", {}, {"-h"}, cli::kUsage, "", 0, {}, {}},
    // A model's name may leave out ".mqo" where nothing stands under the name itself.
    {"ModelNameWithoutItsExtension",
     {{"box.mqo", kBox}, {"sub/", ""}, {"sub/t.mqo", kTranslucent}},
     {"box", "sub/t"},
     box_line("box.mqo", "box.srf") + translucent_line("sub/t.mqo", "sub/t.srf"),
     batch_line(2, 0),
     0,
     {"box.mqo", "box.srf", "sub/", "sub/t.mqo", "sub/t.srf"},
     {{"sub/t.srf", kTranslucentSurf}}},
    {"NameThatExistsIsTakenAsItStands",
     {{"box", kNotMqo}, {"box.mqo", kBox}},
     {"box"},
     "",
     "mqo2srf: box:1: error 1: not an MQO document: no \"Metasequoia Document\" header line "
     "before this line: \"Hello world\"\n",
     2,
     {"box", "box.mqo"},
     {}},
    {"NeitherNameExists",
     {},
     {"none"},
     "",
     "mqo2srf: none: cannot open: " + platform::file_error_text(kNoSuchFile) + "\n",
     2,
     {},
     {}},
    {"ShortenedOptionsAndNameWithoutExtension",
     {{"t.mqo", kTranslucent}},
     {"--fo", "--out=out.srf", "t"},
     translucent_line("t.mqo", "out.srf"),
     "",
     0,
     {"out.srf", "t.mqo"},
     {{"out.srf", kTranslucentSurf}}},
    // One batch never writes a SURF file twice nor over one of its models: the model that
    // would fails, named with the other, and the rest goes on.
    {"TwoModelsOfOneSurfFile",
     {{"a.mqo", kBox}, {"a.txt", kTranslucent}, {"t.mqo", kTranslucent}},
     {"-f", "a.mqo", "a.txt", "t.mqo"},
     box_line("a.mqo", "a.srf") + translucent_line("t.mqo", "t.srf"),
     "mqo2srf: a.txt: not converted: its SURF file a.srf is written by a.mqo, earlier in this "
     "batch\n" +
         batch_line(3, 1),
     2,
     {"a.mqo", "a.srf", "a.txt", "t.mqo", "t.srf"},
     {}},
    {"OneModelTwiceInOtherSpellings",
     {{"a.mqo", kBox}},
     {"a.mqo", "./a", "a"},
     box_line("a.mqo", "a.srf"),
     "mqo2srf: ./a.mqo: not converted: its SURF file ./a.srf is written by a.mqo, earlier in "
     "this batch\nmqo2srf: a.mqo: not converted: its SURF file a.srf is written by a.mqo, "
     "earlier in this batch\n" +
         batch_line(3, 2),
     2,
     {"a.mqo", "a.srf"},
     {}},
    {"SurfFileThatIsALaterModel",
     {{"b.mqo", kBox}, {"b.srf", kTranslucent}},
     {"-f", "b.mqo", "b.srf"},
     "",
     "mqo2srf: b.mqo: not converted: its SURF file b.srf would replace b.srf, a model of this "
     "batch\nmqo2srf: b.srf: cannot create: it is the model itself\n" +
         batch_line(2, 2),
     2,
     {"b.mqo", "b.srf"},
     {{"b.srf", kTranslucent}}},
    {"SurfFileThatIsAnEarlierModel",
     {{"p.srf", kTranslucent}, {"p.mqo", kBox}, {"box.mqo", kBox}},
     {"-f", "p.srf", "p.mqo", "box.mqo"},
     box_line("box.mqo", "box.srf"),
     "mqo2srf: p.srf: cannot create: it is the model itself\nmqo2srf: p.mqo: not converted: its "
     "SURF file p.srf would replace p.srf, a model of this batch\n" +
         batch_line(3, 2),
     2,
     {"box.mqo", "box.srf", "p.mqo", "p.srf"},
     {{"p.srf", kTranslucent}}},
    {"SurfFilesThatAreOneFile",
     {{"x.mqo", kBox}, {"y.mqo", kTranslucent}, {"x.srf", kOld}},
     {"-f", "x.mqo", "y.mqo"},
     box_line("x.mqo", "x.srf"),
     "mqo2srf: y.mqo: not converted: its SURF file y.srf is written by x.mqo, earlier in this "
     "batch\n" +
         batch_line(2, 1),
     2,
     {"x.mqo", "x.srf", "y.mqo"},
     {},
     {{"y.srf", "x.srf"}}},
#ifdef _WIN32
    {"SurfFilesThatDifferInCaseAlone",
     {{"a.mqo", kBox}},
     {"-f", "a.mqo", "A.MQO"},
     box_line("a.mqo", "a.srf"),
     "mqo2srf: A.MQO: not converted: its SURF file A.srf is written by a.mqo, earlier in this "
     "batch\n" +
         batch_line(2, 1),
     2,
     {"a.mqo", "a.srf"},
     {}},
#endif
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

// The names under `path`, each directory as "name/" and then what it holds.
std::vector<std::string> list_tree(const std::string& path, const std::string& prefix = "") {
  std::vector<std::string> names;
  for (const std::string& name : test_support::list_dir(path)) {
    std::string full = path + "/" + name;
    if (test_support::file_kind(full) == test_support::FileKind::kDirectory) {
      names.push_back(prefix + name + "/");
      for (const std::string& inner : list_tree(full, prefix + name + "/"))
        names.push_back(inner);
    } else {
      names.push_back(prefix + name);
    }
  }
  return names;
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
  for (const auto& [name, target] : c.hard_links)
    ASSERT_TRUE(test_support::make_hard_link(target, name)) << name;
  test_support::Outcome run = test_support::launch({.arguments = c.arguments,
                                                    .dir = dir.path(),
                                                    .input_kind = test_support::Input::kClosed,
                                                    .environment = c.environment,
                                                    .capture_errors = true});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(mask_times(run.output), mask_times(c.output));
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, c.status);
  std::vector<std::string> left = c.left;
  for (const auto& [name, target] : c.hard_links)
    left.push_back(name);
  std::sort(left.begin(), left.end());
  std::vector<std::string> found = list_tree(".");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, left);
  for (const auto& [name, bytes] : c.contents)
    EXPECT_TRUE(read_file(name) == bytes) << name << " holds other bytes";
  for (const auto& [name, bytes] : c.files) {
    if (name.ends_with(".mqo") || name.ends_with(".txt")) {
      EXPECT_TRUE(read_file(name) == bytes) << "the model " << name << " changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(kCases), test_support::CaseName());

// The conversion's own files in the directory it works in, the SURF file's: a model or a SURF
// file under such a name (or leading to such a file) is refused before anything is touched,
// and the batch goes on.
std::string own_file_refused(const std::string& name, const std::string& as,
                             const std::string& own) {
  std::string kind = own == "lock.$$$" ? "the lock file " : "the work file ";
  return "mqo2srf: " + name + ": refused as " + as + ": it is " + kind + own +
         ", which a conversion there replaces or removes\n";
}

// A name for a test from a file name: its letters before the first dot, the first upper case.
std::string case_name_of(const std::string& file) {
  std::string name = file.substr(0, file.find('.'));
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

std::vector<CommandCase> own_file_cases() {
  std::vector<CommandCase> cases;
  for (std::string_view own_view : core::own_file_names()) {
    std::string own(own_view);
    // The next model converts in a directory of its own: a conversion here would replace
    // the refused file, as it replaces whatever stands under these names.
    cases.push_back({"ModelNamed" + case_name_of(own),
                     {{own, kBox}, {"sub/", ""}, {"sub/t.mqo", kTranslucent}},
                     {own, "sub/t.mqo"},
                     translucent_line("sub/t.mqo", "sub/t.srf"),
                     own_file_refused(own, "a model", own) + batch_line(2, 1),
                     2,
                     {own, "sub/", "sub/t.mqo", "sub/t.srf"},
                     {{own, kBox}}});
    cases.push_back({"SurfNamed" + case_name_of(own),
                     {{"box.mqo", kBox}},
                     {"-f", "-o", own, "box.mqo"},
                     "",
                     own_file_refused(own, "the SURF file", own),
                     2,
                     {"box.mqo"},
                     {}});
  }
  std::vector<CommandCase> more = {
      {"ModelHardLinkedToAWorkFile",
       {{"box.mqo", kBox}},
       {"box.mqo"},
       "",
       own_file_refused("box.mqo", "a model", "sc.$$$"),
       2,
       {"box.mqo"},
       {{"box.mqo", kBox}},
       {{"sc.$$$", "box.mqo"}}},
      {"SurfHardLinkedToAWorkFile",
       {{"box.mqo", kBox}, {"old.srf", kOld}},
       {"-f", "box.mqo", "-o", "old.srf"},
       "",
       own_file_refused("old.srf", "the SURF file", "mat.$$$"),
       2,
       {"box.mqo", "old.srf"},
       {{"old.srf", kOld}},
       {{"mat.$$$", "old.srf"}}},
      {"ModelPathIntoTheDirectory",
       {{"sub/", ""}, {"tmp.$$$", kBox}},
       {"-o", "out.srf", "sub/../tmp.$$$"},
       "",
       own_file_refused("sub/../tmp.$$$", "a model", "tmp.$$$"),
       2,
       {"sub/", "tmp.$$$"},
       {{"tmp.$$$", kBox}}},
      {"ModelOfAnotherDirectoryConverts",
       {{"sub/", ""}, {"sub/tmp.$$$", kBox}},
       {"-o", "box.srf", "sub/tmp.$$$"},
       box_line("sub/tmp.$$$", "box.srf"),
       "",
       0,
       {"box.srf", "sub/", "sub/tmp.$$$"},
       {{"sub/tmp.$$$", kBox}}},
      {"SurfPathThroughAnotherDirectory",
       {{"box.mqo", kBox}, {"sub/", ""}},
       {"-o", "sub/../face.$$$", "box.mqo"},
       "",
       own_file_refused("sub/../face.$$$", "the SURF file", "sub/../face.$$$"),
       2,
       {"box.mqo", "sub/"},
       {}},
      {"SurfInTheDirectoryOfItsOwnWorkFiles",
       {{"box.mqo", kBox}, {"sub/", ""}},
       {"-o", "sub/vern.$$$", "box.mqo"},
       "",
       own_file_refused("sub/vern.$$$", "the SURF file", "sub/vern.$$$"),
       2,
       {"box.mqo", "sub/"},
       {}},
#ifdef _WIN32
      // Windows takes file names regardless of case and without dots and blanks at the end.
      {"SurfNamedInOtherCase",
       {{"box.mqo", kBox}},
       {"-o", "FACE.$$$", "box.mqo"},
       "",
       own_file_refused("FACE.$$$", "the SURF file", "face.$$$"),
       2,
       {"box.mqo"},
       {}},
      {"SurfNamedWithADotAtTheEnd",
       {{"box.mqo", kBox}},
       {"-o", "tmp.$$$.", "box.mqo"},
       "",
       own_file_refused("tmp.$$$.", "the SURF file", "tmp.$$$"),
       2,
       {"box.mqo"},
       {}},
#else
      {"SurfNamedInOtherCaseIsAnotherFile",
       {{"box.mqo", kBox}},
       {"-o", "FACE.$$$", "box.mqo"},
       box_line("box.mqo", "FACE.$$$"),
       "",
       0,
       {"FACE.$$$", "box.mqo"},
       {}},
#endif
  };
  for (CommandCase& c : more)
    cases.push_back(std::move(c));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, CommandLine, testing::ValuesIn(own_file_cases()),
                         test_support::CaseName());

// The line of `document` on which the `n`th (from 0) line beginning with `start` stands.
std::int64_t line_of(const std::string& document, const std::string& start, int n) {
  std::int64_t line = 1;
  std::size_t pos = 0;
  for (;;) {
    if (document.compare(pos, start.size(), start) == 0 && n-- == 0)
      return line;
    pos = document.find('\n', pos);
    if (pos == std::string::npos)
      return 0;
    ++pos;
    ++line;
  }
}

// With -v every object gets a warning line of its own, in the order the objects come, each
// with the line that says it.
TEST(CommandLineWarnings, VerboseNamesEachObject) {
  test_support::TempDir dir;
  test_support::write_file("f.mqo", kManyOfAKind);
  test_support::Outcome run = test_support::launch({.arguments = {"-v", "f.mqo"},
                                                    .dir = dir.path(),
                                                    .input_kind = test_support::Input::kClosed,
                                                    .capture_errors = true});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  auto hidden = [&](const char* name, int n) {
    return "mqo2srf: f.mqo:" + std::to_string(line_of(kManyOfAKind, "\tvisible 0", n)) +
           ": warning: object \"" + name +
           "\" is hidden; it is converted like a visible one; --skip-hidden leaves it out\n";
  };
  auto subdivided = [&](const char* name, int patch, int n) {
    return "mqo2srf: f.mqo:" + std::to_string(line_of(kManyOfAKind, "\tpatch ", n)) +
           ": warning: object \"" + name + "\" is subdivided (patch " + std::to_string(patch) +
           "); only its control cage is converted, not the smooth surface\n";
  };
  EXPECT_EQ(run.errors, kMirroredWarning + hidden("h1", 0) + hidden("h2", 1) +
                            subdivided("s1", 3, 0) + hidden("h3", 2) + subdivided("s2", 1, 1));
  EXPECT_NE(run.output.find("Conversion completed!!"), std::string::npos);
}

}  // namespace
